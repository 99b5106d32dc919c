/*
 * Shows the displays above a picture of the tablet, marks the mapped area on each and lets the
 * user drag both. m_cfg holds the areas as fractions, and the pixel rectangles are derived from
 * it: ResetScreensRect lays out the displays and the tablet, then ResetRects places the two areas
 * and turns the tablet. That order matters, since ResetRects does nothing while the display list
 * is empty. A drag runs the other way: mouseMoveEvent changes a pixel rectangle, writes fractions
 * back to m_cfg and posts the change on the bus.
 */
#include "pages/device/ZScreenMappingUI.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZDevImgMng.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZDisplay.h"
#include "model/DevInterface.h"
#include "pages/device/ZAreaGeometry.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/catalog/sDevLayout.h"
#include "skin/ZGDI.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

ZQX::POINT Rounded(const QMouseEvent* e)
{
    return ZQX::POINT(ZGDI::Round(e->localPos().x()), ZGDI::Round(e->localPos().y()));
}

// Keeps [lo, hi) of length n inside [bLo, bHi] after a move to lo.
void ShiftInto(int& lo, int& hi, int n, int bLo, int bHi)
{
    // At most one end is corrected: a span -5 .. 25 in bounds 0 .. 100 becomes 0 .. 30.
    if (lo < bLo) {
        lo = bLo;
        hi = bLo + n;
    } else if (hi > bHi) {
        hi = bHi;
        lo = bHi - n;
    }
}

// The same, checking both ends in turn: a span longer than the bound ends
// flush with its far end.
void PushInto(int& lo, int& hi, int n, int bLo, int bHi)
{
    if (lo < bLo) {
        lo = bLo;
        hi = bLo + n;
    }
    // Runs after the first correction as well: a span of 120 starting at -10 in bounds 0 .. 100
    // becomes 0 .. 120 and then -20 .. 100.
    if (hi > bHi) {
        hi = bHi;
        lo = bHi - n;
    }
}

// Cuts edges off at the bound instead of shifting the rectangle, so its size can shrink.
void ClampInto(ZQX::RECT& r, const ZQX::RECT& b)
{
    r.left = std::max(r.left, b.left);
    r.right = std::min(r.right, b.right);
    r.top = std::max(r.top, b.top);
    r.bottom = std::min(r.bottom, b.bottom);
}

} // namespace

ZScreenMappingUI::ZScreenMappingUI(QWidget* parent) : ZControlUI(parent)
{
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change on hovering.
    setMouseTracking(true);
}

ZScreenMappingUI::~ZScreenMappingUI()
{
    delete m_pDevImg;
    delete m_pRotatedImg;
    ClearScreens();
}

// The grabbed pixmaps are owned through plain pointers, so the list has to be emptied here and not
// by a bare clear().
void ZScreenMappingUI::ClearScreens()
{
    for (Screen& s : m_vScreens)
        delete s.grab;
    m_vScreens.clear();
}

// ---- building the picture ----

void ZScreenMappingUI::LoadDev()
{
    delete m_pDevImg;
    m_pDevImg = nullptr;
    const sTabletInfo info = DevInterface::GetCurTabletInfo();
    if (info.sDevType.length() < 5)
        return;
    // The picture has to be loaded before the layout, because ResetDevRect takes the proportions
    // from it when the device has no usable layout record.
    m_pDevImg = ZDevImgMng::LoadImg(IDevLayout::DevPic(info.sDevType));
    ResetScreensRect();
    DevInterface::GetAreaConfig(m_cfg);
    // Cleared before ResetRects, which may set it again when it has to refit the tablet area to
    // the screen's ratio.
    m_bDragged = false;
    ResetRects();
}

void ZScreenMappingUI::LoadConfig(sUIAreaConfig cfg)
{
    m_cfg = cfg;
    m_bDragged = false;
    ResetRects();
}

void ZScreenMappingUI::CaptureScreen()
{
    ResetScreensRect();
    ResetRects();
}

void ZScreenMappingUI::ResetScreensRect()
{
    const std::vector<DSPDEV> displays = ZDisplay::Screens();
    if (displays.empty()) {
        g_Log.WriteLog(QStringLiteral("EnumDisplays failed!"));
        return;
    }
    // The old list is dropped only once new displays are known, so a failed enumeration keeps the
    // previous picture. The returns further down leave the list empty.
    ClearScreens();
    const int W = width(), H = height();
    if (W == 0 || H == 0) {
        g_Log.WriteLog(QStringLiteral("Monitor info exception!"));
        return;
    }
    // Comes first because the height of the tablet picture decides how much room is left for the
    // displays.
    ResetDevRect();

    // Starting from 0 keeps the desktop origin inside the frame. Two displays of 1920 x 1080 side
    // by side give uw = 3839 and uh = 1079, both one less than the pixel count.
    int minL = 0, minT = 0, maxR = 0, maxB = 0;
    for (const DSPDEV& d : displays) {
        minL = std::min(minL, d.x);
        minT = std::min(minT, d.y);
        maxR = std::max(maxR, d.x + d.width - 1);
        maxB = std::max(maxB, d.y + d.height - 1);
    }
    const qint64 uw = maxR - minL, uh = maxB - minT;
    if (uw == 0 || uh == 0) {
        g_Log.WriteLog(QStringLiteral("Monitor info exception!"));
        return;
    }
    // The displays get the height above the tablet picture less a gap, with their proportions
    // kept. For a widget 700 x 500 and a tablet picture 200 high, A is 499 - 200 - 9 = 290 and pw
    // would be 1031. That exceeds 680, so pw becomes 680 and ph 191, and the frame starts at x =
    // 10.
    const qint64 A = (H - 1) - (m_rcDev.bottom - m_rcDev.top) - 9;
    qint64 pw = A * uw / uh, ph = A;
    if (W - 20 < pw) {
        pw = W - 20;
        ph = uh * (W - 20) / uw;
    }
    const int L = static_cast<int>((W - pw) / 2);
    m_rcAllScreen = ZQX::RECT(L, 0, L + static_cast<int>(pw), static_cast<int>(ph));
    g_Log.WriteLog(QStringLiteral("ResetScreensRect"));

    ZQX::RECT from(minL, minT, minL + static_cast<int>(uw), minT + static_cast<int>(uh));
    for (const DSPDEV& d : displays) {
        Screen s;
        s.source = QRect(d.x, d.y, d.width, d.height);
        ZQX::RECT bounds(d.x, d.y, d.x + d.width, d.y + d.height);
        s.rc = MapRect(m_rcAllScreen, from, bounds);
        m_vScreens.push_back(s);
    }
    m_bGrabDue = true;
    GrabScreens();
    update();
}

void ZScreenMappingUI::GrabScreens()
{
    // A grab asked for while the widget is hidden stays due and is made up for in showEvent.
    if (!m_bGrabDue || !isVisible())
        return;
    m_bGrabDue = false;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    // grabWindow takes device-independent pixels, so the display rectangles are divided by the
    // ratio: at 1.5 a width of 1920 becomes 1280.
    const double ratio = primary->devicePixelRatio();
    for (Screen& s : m_vScreens) {
        delete s.grab;
        const QRect& d = s.source;
        s.grab = new QPixmap(primary->grabWindow(0, static_cast<int>(d.x() / ratio), static_cast<int>(d.y() / ratio),
                                                 static_cast<int>(d.width() / ratio),
                                                 static_cast<int>(d.height() / ratio)));
    }
    update();
}

// Fits the tablet picture to the fixed height m_nPicH and sets it centred at the bottom edge. The
// width comes from the layout record, else from the loaded image, else it stays as it was: a
// layout of 400 x 250 at height 200 gives 320. The work area is scaled by the same factors, and
// only when the layout is known.
void ZScreenMappingUI::ResetDevRect()
{
    sDevLayout layout;
    const bool known = DevInterface::GetDevMarkInfo(layout) && layout.width > 0 && layout.height > 0;
    if (known)
        m_nPicW = static_cast<int>(qint64(layout.width) * m_nPicH / layout.height);
    else if (m_pDevImg && m_pDevImg->height() > 0)
        m_nPicW = static_cast<int>(qint64(m_pDevImg->width()) * m_nPicH / m_pDevImg->height());
    const int W = width(), H = height();
    m_rcDev.left = (W - m_nPicW) / 2;
    m_rcDev.top = H - 2 - m_nPicH;
    m_rcDev.right = m_rcDev.left + m_nPicW;
    m_rcDev.bottom = H - 2;
    if (known) {
        const double sx = double(m_nPicW) / layout.width, sy = double(m_nPicH) / layout.height;
        const ZQX::RECT& w = layout.WorkArea;
        m_rcWorkArea = ZQX::RECT(m_rcDev.left + int(w.left * sx), m_rcDev.top + int(w.top * sy),
                                 m_rcDev.left + int(w.right * sx), m_rcDev.top + int(w.bottom * sy));
    }
}

void ZScreenMappingUI::ResetRects()
{
    if (m_vScreens.empty())
        return;
    // m_nSelScreen may be corrected below, while m_cfg.ScreenNum keeps its value; -1 stands for
    // all displays together.
    m_nSelScreen = m_cfg.ScreenNum;
    ZQX::RECT base = m_rcAllScreen;
    if (m_nSelScreen != -1) {
        // A number beyond the list (or below -1) shows display 0; the record keeps it.
        if (m_nSelScreen < 0 || m_nSelScreen >= static_cast<int>(m_vScreens.size()))
            m_nSelScreen = 0;
        base = m_vScreens[m_nSelScreen].rc;
    }
    m_rcScreenArea = GetMapArea(m_cfg, base);
    // Has to follow the screen area, whose ratio it compares with that of the tablet area.
    SetTabletRotateDegree(m_cfg.RotateAngle);
    update();
}

// Turns just two opposite corners about the centre of the unturned tablet picture, the pivot
// shared by picture, work area and tablet area. After a quarter turn the edges can come out
// swapped, with left greater than right, which is why Turned passes the result through AdjustRect.
ZQX::RECT ZScreenMappingUI::GetRotatedRect(ZQX::RECT& r) const
{
    std::vector<ZQX::POINT> pts{ZQX::POINT(r.left, r.top), ZQX::POINT(r.right, r.bottom)};
    ZGDI::RotatePointsXYZ(ZGDI::CenterPoint(m_rcDev), pts, 0, 0, m_nAngle, pts);
    return ZQX::RECT(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
}

ZQX::RECT ZScreenMappingUI::Turned(ZQX::RECT r) const
{
    ZQX::RECT t = GetRotatedRect(r);
    AdjustRect(t);
    return t;
}

// Stores the angle and rebuilds the turned rectangles from the unturned ones, so repeated calls
// add up no rounding errors. The picture is turned by the negated angle, while m_cfg keeps the
// angle as given.
void ZScreenMappingUI::SetTabletRotateDegree(int angle)
{
    // The one angle without a negation turns as the next one.
    m_nAngle = angle == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -angle;
    m_cfg.RotateAngle = angle;
    m_rcRotatedDev = Turned(m_rcDev);
    m_rcRotatedWork = Turned(m_rcWorkArea);
    const double ww = m_rcWorkArea.right - m_rcWorkArea.left, wh = m_rcWorkArea.bottom - m_rcWorkArea.top;
    // The stored fractions refer to the unturned work area: a Left of 0.25 in a width of 320 lies
    // 80 pixels from its left edge. Turning comes afterwards.
    ZQX::RECT tablet(m_rcWorkArea.left + ZGDI::Round(double(m_cfg.Left) * ww),
                     m_rcWorkArea.top + ZGDI::Round(double(m_cfg.Top) * wh),
                     m_rcWorkArea.left + ZGDI::Round(double(m_cfg.Right) * ww),
                     m_rcWorkArea.top + ZGDI::Round(double(m_cfg.Bottom) * wh));
    m_rcTablet = Turned(tablet);
    // Needs all three turned rectangles in place, as it scales them together.
    AdjustRect_RotatedTablet();

    // In ratio mode a tablet area that is off by more than 0.1, such as 1.6 against 1.78, is
    // refitted from the whole work area, stored and reported as a finished change. The tolerance
    // keeps pixel rounding from rewriting the stored area.
    if (m_cfg.AreaModel == sUIAreaConfig::Area_ScreenRatio) {
        const float tabletRatio = float(m_rcTablet.Width()) / float(m_rcTablet.Height());
        const float screenRatio = float(m_rcScreenArea.Width()) / float(m_rcScreenArea.Height());
        // A comparison that is not a number (no work area yet) is no difference.
        if (std::fabs(tabletRatio - screenRatio) > 0.1f) {
            m_rcTablet = m_rcRotatedWork;
            AdjustRectRatioTo(m_rcRotatedWork, m_rcTablet, m_rcScreenArea);
            UpdateUIAreaConfig(8);
            PostAreaChanged(1, 1);
        }
    }
    if (m_pDevImg) {
        delete m_pRotatedImg;
        m_pRotatedImg = ZGDI::RotateImage(m_pDevImg, m_nAngle);
    }
    update();
}

// Scales the turned tablet back to the height of the unturned one, so that an upright tablet does
// not grow into the displays. A picture of 320 x 200 turned to 200 x 320 gets the factor 0.625 and
// ends as 125 x 200.
void ZScreenMappingUI::AdjustRect_RotatedTablet()
{
    const ZQX::RECT& T = m_rcRotatedDev;
    const int rw = T.Width(), rh = T.Height(), ph = m_rcDev.Height();
    if (rw <= 0 || rh <= 0)
        return;
    // T refers to m_rcRotatedDev, which is overwritten below; the centre and factors are taken
    // beforehand so that all three rectangles share them.
    const ZQX::POINT c = ZGDI::CenterPoint(T);
    const double sy = double(ph) / rh;
    const double sx = double(ph * rw / rh) / rw;
    m_rcRotatedDev = ZGDI::ZoomRect(c, m_rcRotatedDev, sx, sy);
    m_rcRotatedWork = ZGDI::ZoomRect(c, m_rcRotatedWork, sx, sy);
    m_rcTablet = ZGDI::ZoomRect(c, m_rcTablet, sx, sy);
    // After scaling, the tablet area may reach past the work area above or below and is trimmed
    // there.
    if (m_rcTablet.bottom > m_rcRotatedWork.bottom)
        m_rcTablet.bottom = m_rcRotatedWork.bottom;
    if (m_rcTablet.top < m_rcRotatedWork.top)
        m_rcTablet.top = m_rcRotatedWork.top;
}

// ---- ratio helpers ----

void ZScreenMappingUI::AdjustRectRatioTo(ZQX::RECT bound, ZQX::RECT& r, ZQX::RECT ratioOf)
{
    if (ratioOf.Width() == 0 || ratioOf.Height() == 0)
        return;
    // Keeps the height of r if the matching width fits the bound, otherwise keeps its width. In a
    // work area of 320 x 200 a ratio of 1 gives 200 x 200, while a ratio of 2 would need a width
    // of 400 and gives 320 x 160.
    const float ratio = float(ratioOf.Width()) / float(ratioOf.Height());
    const ZQX::POINT c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const int hr = r.Height(), wFromH = int(float(hr) * ratio);
    const int wr = r.Width(), hFromW = int(float(wr) / ratio);
    int w = wr, h = hFromW;
    if (bound.Width() >= wFromH) {
        w = wFromH;
        h = hr;
    }
    r = ZGDI::GetRect(c, w / 2, h / 2);
    // The sizes are read back because the halves above are whole numbers and can lose a pixel on
    // odd sizes.
    const int w2 = r.Width(), h2 = r.Height();
    PushInto(r.left, r.right, w2, bound.left, bound.right);
    PushInto(r.top, r.bottom, h2, bound.top, bound.bottom);
}

// Restores the ratio after an edge was dragged. For the top or bottom edge (1, 5) the height leads
// and the width follows about the horizontal centre; for the right or left edge (3, 7) the width
// leads. At a ratio of 2 a height of 100 gives a width of 200. Other codes change nothing, since a
// plain move keeps the ratio.
void ZScreenMappingUI::AdjustRectRatioWithHitCode(ZQX::RECT bound, ZQX::RECT& r, ZQX::RECT ratioOf, int hitCode)
{
    if (ratioOf.Width() == 0 || ratioOf.Height() == 0)
        return;
    const float ratio = float(ratioOf.Width()) / float(ratioOf.Height());
    if (hitCode == 1 || hitCode == 5) {
        const int w = int(ratio * float(r.Height()));
        r.left = (r.left + r.right) / 2 - w / 2;
        r.right = r.left + w;
        // A width larger than the bound still sticks out on one side after this; mouseMoveEvent
        // checks for that and drops the move.
        if (r.right > bound.right) {
            r.right = bound.right;
            r.left = bound.right - w;
        } else if (r.left < bound.left) {
            r.left = bound.left;
            r.right = bound.left + w;
        }
    } else if (hitCode == 3 || hitCode == 7) {
        const int h = int(float(r.Width()) / ratio);
        const int cy = (r.top + r.bottom) / 2;
        r.top = cy - h / 2;
        r.bottom = cy + h / 2;
        if (r.bottom > bound.bottom) {
            r.bottom = bound.bottom;
            r.top = bound.bottom - h;
        } else if (r.top < bound.top) {
            r.top = bound.top;
            r.bottom = bound.top + h;
        }
    }
}

// ---- fractions ----

void ZScreenMappingUI::UpdateUIAreaConfig(int hitCode)
{
    const ZQX::RECT& V = m_rcRotatedWork;
    if (V.Width() == 0 || V.Height() == 0)
        return;
    const float vw = float(V.Width()), vh = float(V.Height());
    const ZQX::RECTF pic(float(m_rcTablet.left - V.left) / vw, float(m_rcTablet.top - V.top) / vh,
                         float(m_rcTablet.right - V.left) / vw, float(m_rcTablet.bottom - V.top) / vh);
    ZAreaFrame::SetFromPicture(m_cfg, pic, m_cfg.RotateAngle, hitCode);
    // From now on GetRatioRectF reads the pixel rectangle instead of the stored fractions.
    if (hitCode == 1 || hitCode == 3 || hitCode == 5 || hitCode == 7 || hitCode == 8)
        m_bDragged = true;
}

ZQX::RECTF ZScreenMappingUI::GetRatioRectF() const
{
    const ZQX::RECT& V = m_rcRotatedWork;
    // Until something was changed, the fractions come from the record, so showing an area does not
    // round it to pixels.
    if (!m_bDragged || V.Width() == 0 || V.Height() == 0)
        return ZAreaFrame::ToPicture(m_cfg);
    const double vw = V.Width(), vh = V.Height();
    return ZQX::RECTF(float((m_rcTablet.left - V.left) / vw), float((m_rcTablet.top - V.top) / vh),
                      float((m_rcTablet.right - V.left) / vw), float((m_rcTablet.bottom - V.top) / vh));
}

// ---- bus ----

void ZScreenMappingUI::PostAreaChanged(int buttonUp, int kind)
{
    // LButtonUp is 0 during a drag and 1 for a finished change; the index is 0 for the screen area
    // and 1 for the tablet area.
    Json::Value v(Json::objectValue);
    v["LButtonUp"] = buttonUp;
    v["IndexOfSelectedRect"] = kind;
    ZCmd::PostCmd(ZMsg::TabletMapAreaChanged, sCmdParam(0, 0, v), false);
}

void ZScreenMappingUI::OnCmd(QString name, sCmdParam&)
{
    if (name == ZMsg::CaptureScreen) {
        ResetScreensRect();
        ResetRects();
        update();
    }
}

// ---- painting ----

void ZScreenMappingUI::paintEvent(QPaintEvent* e)
{
    ZControlUI::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const qreal dpr = p.device()->devicePixelRatioF();
    for (const Screen& s : m_vScreens) {
        if (s.grab && !s.grab->isNull()) {
            // Scaled to physical pixels and drawn into the logical rectangle, so the displays stay
            // sharp on a high-density screen.
            const QPixmap scaled = s.grab->scaled(int(s.rc.Width() * dpr), int(s.rc.Height() * dpr),
                                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            p.drawPixmap(ZGDI::ToQRect(s.rc), scaled);
        }
        ZGDI::DrawRect(p, s.rc, 0x323232, 1, Qt::SolidLine);
    }
    if (m_pRotatedImg && !m_pRotatedImg->isNull())
        p.drawImage(ZGDI::ToQRect(m_rcRotatedDev), *m_pRotatedImg);
    const unsigned accent = ZColorCfg::dwColor_Pellan;
    ZGDI::DrawRect(p, m_rcScreenArea, accent, 2, Qt::SolidLine);
    ZGDI::DrawRect(p, m_rcRotatedWork, 0x500000, 1, Qt::SolidLine);
    ZGDI::DrawRect(p, m_rcTablet, accent, 1, Qt::SolidLine);
    const ZQX::RECT& s = m_rcScreenArea;
    const ZQX::RECT& t = m_rcTablet;
    ZGDI::DrawLine(p, {s.left, s.top}, {t.left, t.top}, accent, 1, Qt::SolidLine, 1);
    ZGDI::DrawLine(p, {s.left, s.bottom}, {t.left, t.bottom}, accent, 1, Qt::SolidLine, 1);
    ZGDI::DrawLine(p, {s.right, s.top}, {t.right, t.top}, accent, 1, Qt::SolidLine, 1);
    ZGDI::DrawLine(p, {s.right, s.bottom}, {t.right, t.bottom}, accent, 1, Qt::SolidLine, 1);
}

void ZScreenMappingUI::showEvent(QShowEvent* e)
{
    ZControlUI::showEvent(e);
    GrabScreens();
}

void ZScreenMappingUI::resizeEvent(QResizeEvent* e)
{
    ZControlUI::resizeEvent(e);
    // ResetScreensRect leaves the list empty while the widget has no size, so a later resize
    // builds it.
    if (m_vScreens.empty())
        ResetScreensRect();
}

// ---- mouse ----

int ZScreenMappingUI::HitTest(ZQX::POINT p)
{
    // The results match m_nSelRect: 0 for the screen area, 1 for the tablet area, -1 for neither.
    if (ZGDI::PtInRect(m_rcScreenArea, p))
        return 0;
    if (ZGDI::PtInRect(m_rcTablet, p))
        return 1;
    return -1;
}

// Where displays overlap, the first one in the list wins.
int ZScreenMappingUI::ScreenAt(ZQX::POINT p) const
{
    for (size_t i = 0; i < m_vScreens.size(); ++i) {
        ZQX::RECT rc = m_vScreens[i].rc;
        if (ZGDI::PtInRect(rc, p))
            return static_cast<int>(i);
    }
    return -1;
}

void ZScreenMappingUI::SelectScreenAt(ZQX::POINT p)
{
    const int index = ScreenAt(p);
    // Only announces the choice; m_nSelScreen is not set here, and a click on the display already
    // selected posts nothing.
    if (index >= 0 && index != m_nSelScreen)
        ZCmd::PostCmd(ZMsg::SelectedScreenChanged, sCmdParam(0, 0, Json::Value(index)), false);
}

// While hovering (arrowOtherwise true) the inside of an area shows the arrow; the move cursor
// appears once the button is down. With arrowOtherwise false an unknown code leaves the cursor
// unchanged.
void ZScreenMappingUI::SetCursorFor(int hitCode, bool arrowOtherwise)
{
    if (hitCode == 1 || hitCode == 5)
        setCursor(m_curVer);
    else if (hitCode == 3 || hitCode == 7)
        setCursor(m_curHor);
    else if (hitCode == 8 && !arrowOtherwise)
        setCursor(m_curMove);
    else if (arrowOtherwise)
        setCursor(Qt::ArrowCursor);
}

void ZScreenMappingUI::mousePressEvent(QMouseEvent* e)
{
    const ZQX::POINT p = Rounded(e);
    if (m_vScreens.empty())
        return;
    m_bPressed = true;
    m_ptLast = p;
    if (ZGDI::PtInRect(m_rcScreenArea, p)) {
        m_nSelRect = 0;
        m_nHitCode = -1;
        if (m_nSelScreen != -1)
            m_nHitCode = ZGDI::HitTestEx(m_rcScreenArea, p, 3);
        else
            SelectScreenAt(p);   // all displays: the area cannot be reshaped
    } else if (ZGDI::PtInRect(m_rcTablet, p)) {
        m_nSelRect = 1;
        m_nHitCode = ZGDI::HitTestEx(m_rcTablet, p, 3);
    } else {
        m_nSelRect = -1;
        m_nHitCode = -1;
        SelectScreenAt(p);
    }
    SetCursorFor(m_nHitCode, false);
}

void ZScreenMappingUI::mouseMoveEvent(QMouseEvent* e)
{
    ZQX::POINT p = Rounded(e);
    // During a drag the pointer can leave the widget, so its position is held to the visible
    // pixels.
    p.x = std::max(0, std::min(p.x, width() - 1));
    p.y = std::max(0, std::min(p.y, height() - 1));
    if (!m_bPressed) {
        int code = -1;
        if (ZGDI::PtInRect(m_rcScreenArea, p))
            code = m_cfg.ScreenNum == -1 ? -1 : ZGDI::HitTestEx(m_rcScreenArea, p, 3);
        else if (ZGDI::PtInRect(m_rcTablet, p))
            code = ZGDI::HitTestEx(m_rcTablet, p, 3);
        SetCursorFor(code, true);
        return;
    }
    SetCursorFor(m_nHitCode, false);
    // The tablet area cannot be reshaped while it is set to the whole tablet, so the drag asks for
    // the custom mode, on each move for as long as the old mode lasts.
    if (m_nSelRect == 1 && m_cfg.AreaModel == sUIAreaConfig::Area_Whole && m_nHitCode != -1)
        ZCmd::PostCmd(ZMsg::SetTabAreaModelToCustomArea, sCmdParam(), false);
    if (m_nSelRect == -1)
        return;

    // Works on a copy, so a move dropped further down leaves the area as it was.
    ZQX::RECT R = m_nSelRect == 0 ? m_rcScreenArea : m_rcTablet;
    const ZQX::RECT B = m_nSelRect == 1 ? m_rcRotatedWork
                        : m_nSelScreen == -1 || m_nSelScreen >= static_cast<int>(m_vScreens.size())
                            ? m_rcAllScreen
                            : m_vScreens[m_nSelScreen].rc;
    // The codes name what is dragged: 1 top, 3 right, 5 bottom, 7 left, 8 the whole area. An edge
    // stops 5 pixels short of the opposite one: with the bottom at 200 and the pointer at 198, the
    // top becomes 195.
    switch (m_nHitCode) {
    case 1: R.top = std::min(p.y, R.bottom - 5); break;
    case 3: R.right = std::max(p.x, R.left + 5); break;
    case 5: R.bottom = std::max(p.y, R.top + 5); break;
    case 7: R.left = std::min(p.x, R.right - 5); break;
    case 8: {
        const int w = R.Width(), h = R.Height();
        R.left += p.x - m_ptLast.x;
        R.right += p.x - m_ptLast.x;
        R.top += p.y - m_ptLast.y;
        R.bottom += p.y - m_ptLast.y;
        // The reference point follows the pointer even when the area is stopped at the bound, so
        // the area moves back as soon as the pointer turns round.
        m_ptLast = p;
        ShiftInto(R.left, R.right, w, B.left, B.right);
        ShiftInto(R.top, R.bottom, h, B.top, B.bottom);
        break;
    }
    default: break;
    }

    if (m_nSelRect == 0) {
        // A dragged edge follows the pointer freely until this cut; without it the fractions below
        // could leave 0 .. 1.
        ClampInto(R, B);
        m_rcScreenArea = R;
        if (B.Width() != 0 && B.Height() != 0) {
            const float bw = float(B.Width()), bh = float(B.Height());
            m_cfg.ScreenMapAreaLeft = float(R.left - B.left) / bw;
            m_cfg.ScreenMapAreaRight = float(R.right - B.left) / bw;
            m_cfg.ScreenMapAreaTop = float(R.top - B.top) / bh;
            m_cfg.ScreenMapAreaBottom = float(R.bottom - B.top) / bh;
        }
        // Reshaping the screen area changes the ratio, so the tablet area is fitted anew; moving
        // it (8) does not.
        if (m_nHitCode != 8 && m_cfg.AreaModel == sUIAreaConfig::Area_ScreenRatio) {
            m_rcTablet = m_rcRotatedWork;
            AdjustRectRatioTo(m_rcRotatedWork, m_rcTablet, m_rcScreenArea);
        }
        PostAreaChanged(0, 0);
    } else {
        ClampInto(R, m_rcRotatedWork);
        int code = m_nHitCode;
        if (m_cfg.AreaModel == sUIAreaConfig::Area_ScreenRatio) {
            AdjustRectRatioWithHitCode(m_rcRotatedWork, R, m_rcScreenArea, m_nHitCode);
            if (R.Width() > m_rcRotatedWork.Width() || R.Height() > m_rcRotatedWork.Height())
                return;   // the kept ratio does not fit: the move is dropped
            // Keeping the ratio can shift all four edges, so the change is passed on like a move
            // of the whole area.
            code = 8;
        }
        m_rcTablet = R;
        UpdateUIAreaConfig(code);
        PostAreaChanged(0, 1);
    }
    m_bMoved = true;
    update();
}

void ZScreenMappingUI::mouseReleaseEvent(QMouseEvent* e)
{
    ZControlUI::mouseReleaseEvent(e);
    // Reports the end of a drag once, and not for a click without movement. It has to precede the
    // resets below, as m_nSelRect names the changed area.
    if (m_bPressed && m_bMoved && m_nSelRect != -1)
        PostAreaChanged(1, m_nSelRect);
    m_nSelRect = -1;
    m_bPressed = false;
    m_bMoved = false;
}

void ZScreenMappingUI::keyPressEvent(QKeyEvent* e) { ZControlUI::keyPressEvent(e); }
