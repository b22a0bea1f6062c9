#include "plots/xygraph.h"
