// Pieces shared by the rows of the plugin pages: the push button, the text
// column and the row frame; and the folders the plugin store works in.
#pragma once

#include "services/plugins/sPluginInfo.h"

#include <QString>

class QLayout;
class ZButton;
class ZContainerUI;
class ZControlUI;
class ZLabelUI;

namespace PluginRow {

const int kRowHeight = 138;
const int kPictureSize = 128;
// The rows' black text, 0xAARRGGBB.
const unsigned kBlack = 0xFF000000;
// The command the local page posts when it has deleted a plugin.
const char kDeleted[] = "CMD_LOCAL_PLUGIN_DELETED";

// Skin push button: text colour "Color_Btn_Text", font 4, 38 high, at least
// `width` wide and as wide as its text plus 40.
ZButton* CreateBtn(const QString& name, const QString& text, int width);

// Black, left-aligned label that shows its text as tool tip too.
ZLabelUI* Label(const QString& text, int fontId, int height);

// Name, summary and version over a stretch, translated with `plugin`'s table;
// `below` (may be null) under the stretch.
ZControlUI* TextColumn(const PluginMng::sPluginInfo& plugin, const QString& name, const QString& summary,
                       const QString& version, ZControlUI* below);

// Frame of a row: 5 pixels above and below, a grey line at the bottom, 138
// high; `content` is laid out left to right inside it (children without a
// height get 128).
void BuildRow(ZContainerUI* row, QLayout* content);

// The user's private folder for packages in transit and the store's pictures.
QString PrivateTempDir();
// Folder in the plugin folder that a package of `url` unpacks into: the last
// part of the address without its extension; empty when that is no plain
// folder name.
QString UnpackFolder(const QString& url);
QString PluginRoot();

} // namespace PluginRow
