// The user's folders the programs offer in their file dialogs.
#pragma once

#include <QString>

namespace Platform {
namespace Folders {

// Where the user keeps documents (exported settings go there by default);
// made when missing, the home folder when it cannot be. "/"-separated.
QString Documents();

// Where application bundles ("Name.app" folders) are installed; made when
// missing. "/"-separated.
QString Applications();

} // namespace Folders
} // namespace Platform
