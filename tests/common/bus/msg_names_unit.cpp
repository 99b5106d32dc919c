// A second translation unit with its own copy of the message-name table.
#include "common/bus/ZMsgNames.h"

const QString& OtherUnitName(int which)
{
    return which == 0 ? ZMsg::UpDateDevList : ZMsg::UIConfigChanged;
}
