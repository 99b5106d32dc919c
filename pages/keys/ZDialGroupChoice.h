// The function-group list of the dial editor: an item per group of the
// edited record ("功能1", "功能2" ...), with the pictures of the first four.
// A record with fewer than two groups leaves it disabled.
#pragma once

#include <QObject>

class QWidget;
class ZCombUI;
class ZOptionUI;
struct sUIMKeyInfo;

class ZDialGroupChoice : public QObject {
    Q_OBJECT
public:
    // The list drops down inside `popupParent`.
    explicit ZDialGroupChoice(QWidget* popupParent) : m_pPopupParent(popupParent) {}

    ZCombUI* Build(const sUIMKeyInfo& info);
    // An item per group of the record, its current group selected.
    void InitComb_Group(const sUIMKeyInfo& info);
    // The arrow and the picture of the record's current group.
    void UpdateCombImg_Group(const sUIMKeyInfo& info);

signals:
    // The user picked the group of that number.
    void Picked(int index);

private:
    void OnSelectChanged(ZOptionUI* option);
    void OnItemSelected(ZCombUI* combo, int index);

    QWidget* m_pPopupParent;
    ZCombUI* m_pCombGroup = nullptr;
    bool m_bLoadingGroups = false;
};
