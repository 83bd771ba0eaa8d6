// Wakes once a second and does nothing else. Beside the program in
// bench/measure/x11-activation.sh it shows what a wake-up once a second costs on the
// machine, whatever a program does once awake: the program's own tick can cost
// no less.
#include <poll.h>

int main()
{
    for (;;)
        ::poll(nullptr, 0, 1000);
}
