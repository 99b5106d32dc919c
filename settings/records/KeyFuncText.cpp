// Display texts of key functions.
#include "settings/records/sUIShortkeyInfo.h"

#include "common/text/KBTable.h"
#include "common/text/ZTextConvert.h"
#include "common/text/ZTr.h"
#include "settings/ZDevContext.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <map>

namespace {

using ZTr::Tr;

// The pointer carries no length, so `count` must match the table. An index outside it gives an
// empty text: ShowFunc 7 leaves only ";" in GetFuncText, which is chopped at the end and then
// reads as undefined.
QString TextOf(int value, const char* const* table, int count)
{
    return value >= 0 && value < count ? Tr(table[value]) : QString();
}

const char* const kMouseTexts[] = { "鼠标左键", "鼠标中键", "鼠标右键", "向前滚轮", "向后滚轮", "左键双击" };
const char* const kToolTexts[] = { "切换屏幕", "切换笔刷", "橡皮擦", "撤销", "恢复", "清除" };
const char* const kMediaTexts[] = { "静音", "音量+", "音量-", "上一曲", "播放/暂停", "下一曲" };
const char* const kShowTexts[] = { "显示驱动界面", "显示硬快捷键功能", "显示键值视图" };

// Shortcut text -> description, first pair of a text wins.
const std::map<QString, QString>& DescribeTable()
{
    static const std::map<QString, QString> table = [] {
        static const char* const pairs[][2] = {
            { "E", "橡皮擦" }, { "Ctrl+=", "画布放大" }, { "Ctrl+-", "画布缩小" },
            { "Space", "抓手工具" }, { "]", "笔刷放大" }, { "[", "笔刷缩小" },
            { "Ctrl+Alt+Z", "后退一步" }, { "Ctrl+Shift+Alt+N", "新建图层 无对话框" },
            { "Ctrl+S", "保存" }, { "B", "笔刷" }, { "Ctrl+Z", "撤销" },
            { "Ctrl+Shift+N", "新建图层" }, { "I", "吸色" }, { "M", "选区工具" },
            { "Ctrl+Shift+Z", "反撤销 前进一步" }, { "Ctrl+J", "复制图层" },
            { "X", "切换前景和背景色" }, { "T", "文本工具" }, { "F5", "笔刷面板" },
            { "I", "取色" }, { "WIN+TAB", "打开任务视图" }, { "CTRL+SHIFT+ESC", "打开任务管理器" },
            { "WIN+D", "显示隐藏桌面" }, { "WIN+E", "打开文件资源管理器" }, { "CTRL+S", "保存" },
            { "CTRL+N", "打开新窗口" }, { "WIN+L", "锁屏" },
        };
        std::map<QString, QString> t;
        // emplace keeps the entry already there, so the order of the pairs matters: "I" keeps 吸色
        // and the later 取色 is dropped. "Ctrl+S" and "CTRL+S" differ in case and are two entries.
        for (const auto& p : pairs)
            t.emplace(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
        return t;
    }();
    return table;
}

} // namespace

// The bits are tested in a fixed order and each name keeps its plus for what follows: mask 3 gives
// "Control+Shift+". Bits above 0x8 add nothing.
QString ModifyKeyToText(unsigned short mask)
{
    QString text;
    if (mask & 0x1)
        text += QStringLiteral("Control+");
    if (mask & 0x2)
        text += QStringLiteral("Shift+");
    if (mask & 0x4)
        text += QStringLiteral("Option+");
    if (mask & 0x8)
        text += QStringLiteral("Command+");
    return text;
}

QString CombKeyText(unsigned short mask, const std::vector<int>& keys, bool shiftSymbol)
{
    QString text = ModifyKeyToText(mask);
    for (int code : keys) {
        // The range test has to come before the casts: cut to one byte, 0x141 would pass as key
        // 0x41.
        if (code < 0 || code > 0xFF || !MAC::KBTable::isLegalKey(static_cast<MAC::Keys>(code)))
            continue;
        text += MAC::KBTable::GetKeyByCode(static_cast<unsigned char>(code)).KeyName();
        text += QLatin1Char(' ');
    }
    text.remove(QStringLiteral("Numpad"));
    // Each key name is followed by a space, so only modifiers without a key end in a plus: mask 1
    // alone reads "Control". An empty text needs its own test, because lastIndexOf gives -1 and
    // size() - 1 is -1 too.
    if (!text.isEmpty() && text.lastIndexOf(QLatin1Char('+')) == text.size() - 1)
        text.chop(1);
    // Mask 2 is Shift alone. With a single key the symbol replaces the whole text; when the table
    // has no symbol, the spelled-out combination stays.
    if (shiftSymbol && keys.size() == 1 && mask == 2) {
        QString symbol;
        if (MAC::KBTable::Shift_KeyToChar(keys.front(), symbol))
            text = symbol;
    }
    return text;
}

QString sUIShortkeyInfo::GetCombKeyText(bool shiftSymbol) const
{
    return CombKeyText(CombKeyMask, Keys, shiftSymbol);
}

// EKFunc is a set of bits, so several parts may apply. The order of the tests counts: some assign
// and drop what was gathered before, such as the application path, while others append a part
// ending in a semicolon. A multimedia part therefore still follows a path.
QString sUIShortkeyInfo::GetFuncText(QString devType, bool shiftSymbol)
{
    QString t;
    if (EKFunc == 0)
        t = Tr("无功能");
    // A set bit means EKFunc is not 0, so the text returned here is still empty.
    if (EKFunc & Func_MuxStep)
        return t;
    if (EKFunc & Func_VKeyboard) {
        if (devType.isEmpty())
            devType = ZDevContext::GetCurTabletInfo().sDevType;
        ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboardByIndex(devType, VKeyBoardNum);
        t = kb ? kb->CustomName : Tr("未定义");
    }
    if (EKFunc & Func_KeyGroup)
        return QString();
    if (EKFunc & Func_Precise)
        t = Tr("精确模式");
    if (EKFunc & Func_Scroll)
        t = Tr("平移/卷动");
    if (EKFunc & Func_FixedPressure)
        t = Tr("笔压固定");
    if (EKFunc & Func_Text)
        t = Tr("文本");
    if (EKFunc & Func_ShowWnd)
        t += TextOf(ShowFunc, kShowTexts, 3) + QLatin1Char(';');
    if (EKFunc & Func_KeyComb) {
        t += GetCombKeyText(shiftSymbol);
        // CombKeyText leaves a space after each key name, which would otherwise stand before the
        // semicolon.
        t.remove(QLatin1Char(' '));
        t += QLatin1Char(';');
    }
    if (EKFunc & Func_Mouse)
        t += ModifyKeyToText(ModifyKeyForMouse) + TextOf(MouseKeyFun, kMouseTexts, 6) + QLatin1Char(';');
    if (EKFunc & Func_Tool)
        t += TextOf(ToolFun, kToolTexts, 6) + QLatin1Char(';');
    if (EKFunc & Func_RunApp)
        t = AppPath;
    if (EKFunc & Func_Multimedia)
        t += TextOf(Multimedia, kMediaTexts, 6) + QLatin1Char(';');

    // Only the last separator goes; those between two parts stay.
    if (t.endsWith(QLatin1Char(';')))
        t.chop(1);
    if (t.isEmpty())
        t = Tr("未定义");

    // The trimmed name is stored back into the record, which is why this method is not const. A
    // name of blanks counts as none.
    CustomName = CustomName.trimmed();
    return CustomName.isEmpty() ? t : QLatin1Char('(') + CustomName + QLatin1Char(')') + t;
}

QString sUIShortkeyInfo::GetFuncDescribe()
{
    const QString t = GetFuncText(QString(), false).trimmed();
    // The map orders its keys by case, so a lookup ignoring case has to walk the entries. A text
    // that starts with a custom name in parentheses equals none of them and is returned as it is.
    for (const auto& entry : DescribeTable())
        if (entry.first.compare(t, Qt::CaseInsensitive) == 0)
            return entry.second;
    return t;
}
