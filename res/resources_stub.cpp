/*
 * Answers every icon group lookup with a null pointer and zero length.
 */
#include "res/resources.h"

ResourceBytes findIconGroup(int) { return {nullptr, 0}; }
