#include "support/TsanHttplibSuppressions.h"
