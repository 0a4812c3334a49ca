// Generated: one include per family file.
#include "CmFamily.def"
#include "EFamily.def"
#include "MmFamily.def"
#include "XcFamily.def"
