// A pc source that reaches up into the console layer: it must not compile against pc's
// own include root.
#include "console/runtime.h"
