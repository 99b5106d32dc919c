// Colour table of the current skin ("Color.json"): named ARGB colours, the
// most used ones cached in members.
#pragma once

#include <QString>
#include <json/json.h>

class ZColorCfg {
public:
    static bool Init(Json::Value value);
    // Reads the file or Qt resource; false and nothing changed when unreadable.
    static bool Init(QString path);
    static void InitMember();
    // "0x" + 8 hexadecimal digits; 0 for a missing or unreadable colour.
    static unsigned int GetColor(const QString& name);

    static Json::Value m_vColorCfg;

    static unsigned int dwColor_Pellan;
    static unsigned int dwColor_MainWindow_Bk;
    static unsigned int dwColor_Text;
    static unsigned int dwColor_TipText;
    static unsigned int dwColor_SettingPageBK;
    static unsigned int dwColor_ParagraphBK;
    static unsigned int dwColor_HLine;
    static unsigned int dwColor_SwitchOptBK;
    static unsigned int dwColor_SwitchOptHotBK;
    static unsigned int dwColor_Edit_BD;
    static unsigned int dwColor_SliderBK;
    static unsigned int dwColor_BtnBD;
    static unsigned int dwColor_BtnHotBD;
    static unsigned int dwColor_BtnBK;
    static unsigned int dwColor_BtnHotBK;
};
