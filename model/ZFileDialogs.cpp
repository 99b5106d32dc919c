/*
 * Runs Qt's file dialogs modally and returns the chosen path. OpenFile and SaveFile build a dialog
 * on the stack, set its mode and hand it to Run, which prepares it before showing it. Prepare puts
 * a proxy over the file model for sizes and dates, then fits the window, side bar and columns.
 * Both steps find Qt's inner widgets by object name, and a dialog without them passes through
 * unchanged.
 */
#include "model/ZFileDialogs.h"

#include "common/text/ZTextConvert.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

namespace ZFileDialogs {
namespace {

constexpr int kMinWidth = 820;
constexpr int kMinHeight = 480;
// Columns of Qt's file system model.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// The files of a dialog with their sizes and dates written in a locale of
// our choice; a folder's size stays blank.
class InLocale : public QIdentityProxyModel {
public:
    InLocale(const QLocale& locale, QObject* parent) : QIdentityProxyModel(parent), m_locale(locale) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            // The file model understands its own indexes, not the proxy's, so the index is mapped
            // before the file is asked about.
            const QModelIndex file = mapToSource(index);
            if (index.column() == kSizeColumn && !files->isDir(file))
                return m_locale.formattedDataSize(files->size(file));
            if (index.column() == kDateColumn)
                return m_locale.toString(files->lastModified(file), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QLocale m_locale;
};

// Qt's own dialog, not the system's: it has its side bar of places.
bool OwnDialog(QFileDialog& dialog) { return dialog.findChild<QListView*>(QStringLiteral("sidebar")) != nullptr; }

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
    // The panes can add up to less than the dialog just widened, so its width is the floor. With a
    // side bar of 150 and a total of 820 the panes get 150 and 670; with a side bar of 500 the
    // files get 500, not 320.
    total = std::max(total, dialog.width());
    if (sizes.size() == 2)
        splitter->setSizes({side, std::max(total - side, side)});
    // The details: each column as wide as what it shows, the names the rest.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        // A stretched last section would take spare width that is meant for the names in column 0.
        header->setStretchLastSection(false);
    }
}

QString Run(QFileDialog& dialog)
{
    Prepare(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void Prepare(QFileDialog& dialog)
{
    const QString locale = ZTextConvert::QtLocaleName(ZTextConvert::GetCurLangName());
    // The dialog is the proxy's parent, so the proxy goes with it. Fit follows, to set up the
    // columns of the model finally in use.
    if (!locale.isEmpty() && OwnDialog(dialog))
        dialog.setProxyModel(new InLocale(QLocale(locale), &dialog));
    Fit(dialog);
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
