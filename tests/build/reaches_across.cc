// A source of one of host's rooms that reaches into a room or layer it does not link: its
// own header must be found, the other one's must not.
#include OWN_HEADER
#include OTHER_HEADER
