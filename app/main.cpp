// PellanTablet: the configuration application.
#include "app/shell/ZAppStart.h"

int main(int argc, char** argv)
{
    return ZAppStart::Run(argc, argv);
}
