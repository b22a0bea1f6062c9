#include "smith/smithchart.h"
