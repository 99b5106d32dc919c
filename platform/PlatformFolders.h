// The user's folders the programs offer in their file dialogs.
#pragma once

#include <QString>

namespace Platform {
namespace Folders {

// Where the user keeps documents (exported settings go there by default):
// the documents folder, else the nearest folder above it that exists. Made
// by nobody here. "/"-separated.
QString Documents();

// Where application bundles ("Name.app" folders) are installed: the
// applications folder, else the nearest folder above it that exists. Made
// by nobody here. "/"-separated.
QString Applications();

} // namespace Folders
} // namespace Platform
