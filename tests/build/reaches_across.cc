// A source of one of host's rooms that reaches into a room it does not link: its own
// header must be found, the other room's must not.
#include OWN_HEADER
#include OTHER_HEADER
