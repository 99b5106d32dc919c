// Qt's own file dialogs as the pages open them, with room to show their
// places and columns whole.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace ZFileDialogs {

// Sizes a dialog of Qt's own before it shows: wide enough for the list's
// columns, its side bar as wide as its places, each column of the details
// as wide as what it shows and the names the rest. A native dialog is left
// as it is.
void Fit(QFileDialog& dialog);
// A file to open, the dialog in `folder`; empty when cancelled.
QString OpenFile(QWidget* parent, const QString& folder, const QString& filter);
// Where to save, `suggested` offered; empty when cancelled.
QString SaveFile(QWidget* parent, const QString& suggested, const QString& filter);

} // namespace ZFileDialogs
