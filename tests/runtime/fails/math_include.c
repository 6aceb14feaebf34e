/* A program that includes <math.h> without calling it compiles. */
#include <math.h>

int main(void)
{
    return 0;
}
