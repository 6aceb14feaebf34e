// Temporary: replaced when front lands.
#include "main.h"

void translation_unit() {}
