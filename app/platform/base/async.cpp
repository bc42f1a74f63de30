#include "app/platform/base/async.h"
