#include "Classes/ProcessEntry.h"

int main(int argc, const char* argv[])
{
    return VorelMain(argc, argv);
}
