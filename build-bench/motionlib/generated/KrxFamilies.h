// Generated: one include per family file.
#include "KrxCmFamily.h"
#include "KrxEFamily.h"
#include "KrxMmFamily.h"
#include "KrxXcFamily.h"
