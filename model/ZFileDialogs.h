// Qt's own file dialogs as the pages open them: in the program's language,
// with room to show their places and columns whole.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace ZFileDialogs {

// Readies a dialog of Qt's own before it shows: its files' sizes and dates
// in the program's language (Qt writes them in the system's locale); wide enough
// for the list's columns, its side bar as wide as its places, each column
// of the details as wide as what it shows and the names the rest. A native
// dialog is left as it is.
void Prepare(QFileDialog& dialog);
// A file to open, the dialog in `folder`; empty when cancelled.
QString OpenFile(QWidget* parent, const QString& folder, const QString& filter);
// Where to save, `suggested` offered; empty when cancelled.
QString SaveFile(QWidget* parent, const QString& suggested, const QString& filter);

} // namespace ZFileDialogs
