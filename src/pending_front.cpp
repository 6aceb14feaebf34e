// Temporary: replaced when front lands.
#include "main.h"
#include "tokens.h"

// Until the parser exists the unit's tokens are only pulled (for -E).
void translation_unit() {
  while (!end_of_input) {
    skip();
    if (!end_of_input) advance_token();
  }
}
