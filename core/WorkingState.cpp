#include "WorkingState.h"
