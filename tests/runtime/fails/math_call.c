/* Including <math.h> compiles; calling one of its functions is one clear
   error, as the target has no floating-point arithmetic. */
#include <math.h>

static int ignored = 0;

double half_root(double x)
{
    return sqrt(x) / 2;
}

int main(void)
{
    return ignored;
}
