// Painted label, push button and option (check box alone, radio button in a
// named group), with the process-wide registry of option groups.
#pragma once

#include "skin/ZControlUI.h"

#include <map>
#include <vector>

class ZLabelUI : public ZControlUI {
    Q_OBJECT
public:
    explicit ZLabelUI(QWidget* parent = nullptr);
    // Label without parent; width and height are fixed only when positive.
    static ZLabelUI* Create(const QString& name, const QString& text, unsigned int colour, int fontId, int width,
                            int height);
    QString GetClass() override { return QStringLiteral("ZLabelUI"); }

protected:
    void paintEvent(QPaintEvent* e) override;
};

class ZButton : public ZControlUI {
    Q_OBJECT
public:
    explicit ZButton(QWidget* parent = nullptr);
    static ZButton* Create(const QString& name, const QString& text, unsigned int colour, int fontId, int width,
                           int height);
    // The button takes ownership of the image.
    static ZButton* CreateImageBtn(const QString& name, QImage* image, int width, int height);
    void PaintButton(QPainter& painter);
    QString GetClass() override { return QStringLiteral("ZButton"); }

    bool m_bClickOnRelease = false;

signals:
    void clicked();
    void Clicked(ZButton* button);
    void DoubleClicked(ZButton* button);
    void enter();
    void leave();

public slots:
    void OnClicked() { emit Clicked(this); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

class ZOptionUI : public ZButton {
    Q_OBJECT
public:
    explicit ZOptionUI(QWidget* parent = nullptr);
    // Leaves its group.
    ~ZOptionUI() override;
    static ZOptionUI* Create(const QString& name, const QString& text, QColor colour, int fontId, int width, int height,
                             const QString& group);
    void SetGroup(const QString& group);
    QString GetGroup() const { return m_strGroup; }
    bool IsSelected() const { return m_bSelected; }
    // Clears the other members of the group; emits SelectChanged when notify is set.
    void Selected(bool select, bool notify);
    static void SafeSelected(QObject* parent, const QString& name, bool select, bool notify);
    QString GetClass() override { return QStringLiteral("ZOptionUI"); }

signals:
    void SelectChanged(ZOptionUI* option);

public slots:
    void OnClicked();

private:
    QString m_strGroup;
};

// Named groups of options, ordered by address; lives for the whole run.
class ZOptionUIGroupMng {
public:
    using Group = std::map<ZOptionUI*, ZOptionUI*>;
    static Group* GetGroup(const QString& name);
    static void AddOptionUIToGroup(ZOptionUI* option, const QString& name);
    static void RemoveOptionUIFromGroup(ZOptionUI* option, const QString& name);
    static std::vector<ZOptionUI*> OptionUIList(const QString& name);

    static std::map<QString, Group> m_mapGroup;
};
