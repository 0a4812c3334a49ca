/*
 * In a ThreadSanitizer build, marks each hand-over as a release and an acquire on the given
 * address.
 */
#include "GuiPost.h"

#ifdef AXIORA_GUI_POST_ANNOTATED
#include <sanitizer/tsan_interface.h>

namespace guipost {

void Released(const void* at) { __tsan_release(const_cast<void*>(at)); }

void Acquired(const void* at) { __tsan_acquire(const_cast<void*>(at)); }

} // namespace guipost
#endif
