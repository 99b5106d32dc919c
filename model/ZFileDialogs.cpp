#include "model/ZFileDialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

namespace ZFileDialogs {
namespace {

constexpr int kMinWidth = 820;
constexpr int kMinHeight = 480;

QString Run(QFileDialog& dialog)
{
    Fit(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void Fit(QFileDialog& dialog)
{
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (!splitter || !places)
        return;
    dialog.resize(std::max(dialog.width(), kMinWidth), std::max(dialog.height(), kMinHeight));
    const int side = places->sizeHintForColumn(0) + 2 * places->frameWidth() + 8;
    const QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    total = std::max(total, dialog.width());
    if (sizes.size() == 2)
        splitter->setSizes({side, std::max(total - side, side)});
    // The details: each column as wide as what it shows, the names the rest.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->setStretchLastSection(false);
    }
}

QString OpenFile(QWidget* parent, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog);
}

QString SaveFile(QWidget* parent, const QString& suggested, const QString& filter)
{
    QFileDialog dialog(parent, QString(), suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return Run(dialog);
}

} // namespace ZFileDialogs
