#include "server/ServerLog.h"

#include <cstdio>

int main(int, char **)
{
    std::fputs("usage: zephro-server init|user add|serve ...\n", stderr);
    return 2;
}
