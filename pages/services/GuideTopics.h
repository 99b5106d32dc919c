// The five topics of the feature guide, in list and "Next" order; both forms
// of the guide show them.
#pragma once

#include <QString>

class QWidget;
class ZButton;

struct GuideTopic {
    const char* name;       // object name of the topic's option
    const char* title;      // option text and title
    const char* gif;        // animation below "skin/gif/"
    const char* lines[2];   // description lines (the second may be null)
    int font;               // font of the description lines on the guide page
    const char* next;       // topic that "Next" selects; null on the last
};

inline const GuideTopic* GuideTopics()
{
    static const GuideTopic topics[] = {
        {"VKeyboard", "虚拟键盘", "vkboard.gif", {"1 在设置中编辑、选取您的虚拟键盘", "2 在键盘编辑中启用或设置快捷键启用"}, 2,
         "ShortKeySetting"},
        {"ShortKeySetting", "快捷键设置", "shortkeysetting.gif", {"1 定义您的快捷键", "2 设置预览当前键值"}, 2, "DevBackup"},
        {"DevBackup", "设备备份", "backup.gif", {"您可以自定义当前设备的设置信息，并且进行导入或备份", nullptr}, 4,
         "AppSetting"},
        {"AppSetting", "应用设置", "appsetting.gif", {"设置软件应用更新，主题，语言，启动热键等相关项", nullptr}, 2,
         "DevSetting"},
        {"DevSetting", "设备设置", "devsetting.gif", {"定义目前设备的使用偏好", nullptr}, 2, nullptr},
    };
    return topics;
}
constexpr int kGuideTopicCount = 5;

// The topic of that option name, or null.
inline const GuideTopic* FindGuideTopic(const QString& name)
{
    for (int i = 0; i < kGuideTopicCount; ++i)
        if (name == QLatin1String(GuideTopics()[i].name))
            return &GuideTopics()[i];
    return nullptr;
}

// Width of the "Next" button for a text of that width.
inline int GuideNextWidth(int textWidth) { return textWidth < 37 ? 76 : textWidth + 40; }

// Height of a guide label: at least `height`, and one line per `wrap` pixels of text plus 10.
inline int GuideLabelHeight(int height, int lineHeight, int textWidth, int wrap)
{
    const int needed = lineHeight * (textWidth / wrap + 1) + 10;
    return needed > height ? needed : height;
}

// The guides' close button: 12 x 12, floating at (5, 5) of its panel.
ZButton* CreateGuideClose();
// The guides' button "GuidPage_Next" showing "Next", in a row of its own
// `height` high; `next` receives the button.
class ZHBoxUI;
ZHBoxUI* CreateGuideNextRow(ZButton*& next, unsigned colour, unsigned border, int height, int round);
// Shows "Next", or "Finish" when there is no next topic, on the page's
// button "GuidPage_Next", with its property "Finish" and its width.
void ShowGuideNext(QWidget* page, const QString& nextTopic);
