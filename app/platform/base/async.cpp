#include "app/platform/async.h"
