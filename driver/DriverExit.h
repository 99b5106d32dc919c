// Exit codes of PellanDriver.
#pragma once

namespace DriverExit {
enum : int {
    Normal = 0,          // ended by mail 21, or another driver of the brand runs
    NoResources = 1,     // "Res.rs" cannot be opened
    NoMailbox = 2,       // the driver's mailbox cannot be created
};
} // namespace DriverExit
