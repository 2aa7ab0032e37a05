#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "Scale.h"
#include "ScaleTestSupport.h"
#include "ScaleWnd.h"
#include "WindowMessage.h"

namespace {

// The editor page's part: it receives what the view posts.
class CParent : public QWidget, public CMessageTarget
{
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_SCALE_OBJECT_SELECTED)
            received.push_back(lParam);
        return 0;
    }
    bool event(QEvent* event) override { return DeliverPostedMessage(this, event) || QWidget::event(event); }

    std::vector<LPARAM> received;
};

class ScaleView : public testing::Test
{
protected:
    ScaleView()
    {
        m_scale.SetSize(20000, 10000);
        CScaleLayer* hidden = m_scale.CreateLayer("hidden");
        hidden->m_visible = false;
        hidden->AddObject(std::make_unique<CScaleLine>(0, 5000, 20000, 5000, 0, 400), false);
        CScaleLayer* first = m_scale.CreateLayer("first");
        first->AddObject(std::make_unique<CScaleText>(1000, 1000, 8000, 8000, 500, "Arial", "big", "", "", 0), false);
        CScaleLayer* second = m_scale.CreateLayer("second");
        second->AddObject(std::make_unique<CScaleLine>(0, 5000, 20000, 5000, RGB(0, 0, 200), 400), false);

        m_view = new CScaleWnd(&m_parent);
        m_view->SetScale(&m_scale);
        m_view->SetFitToWindow(1);
        m_view->SetNotifyOnMiss(1);
        m_parent.resize(600, 400);
        m_view->resize(600, 400);
        m_parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
        QCoreApplication::processEvents();
    }

    // The window pixel nearest to a scale point, found through the view's own conversion.
    QPoint PixelOf(int x, int y) const
    {
        QPoint best;
        long long bestDistance = -1;
        for (int py = 0; py < m_view->height(); ++py)
            for (int px = 0; px < m_view->width(); ++px) {
                const QPoint p = m_view->WindowToScale(QPoint(px, py));
                const long long distance = std::llabs(p.x() - x) + std::llabs(p.y() - y);
                if (bestDistance < 0 || distance < bestDistance)
                    best = QPoint(px, py), bestDistance = distance;
            }
        return best;
    }

    void DoubleClick(QPoint pixel)
    {
        QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, pixel);
        QCoreApplication::processEvents();
    }

    CScale m_scale;
    CParent m_parent;
    CScaleWnd* m_view = nullptr;
};

} // namespace

TEST(ScaleViewFit, UsesWidthOrHeightExactly)
{
    CScale scale;
    scale.SetSize(20000, 10000);
    const double zoom = CScaleWnd::FitZoom(1.0, 1500, 1000, scale);
    EXPECT_DOUBLE_EQ(zoom, 1500.0 / 21000);
    EXPECT_EQ(static_cast<int>(21000 * zoom), 1500);
    EXPECT_DOUBLE_EQ(CScaleWnd::FitZoom(zoom, 1500, 1000, scale), zoom); // fits: kept
    scale.SetOffset(1000, 0);
    EXPECT_DOUBLE_EQ(CScaleWnd::FitZoom(zoom, 1500, 1000, scale), 1500.0 / 22000);
    scale.SetSize(1000, 20000);
    EXPECT_DOUBLE_EQ(CScaleWnd::FitZoom(1.0, 1500, 1000, scale), 1000.0 / 21000);
}

TEST_F(ScaleView, PaintsFittedWithTheMargin)
{
    EXPECT_GT(m_view->PaintCount(), 0);
    // 600 x 400 pixels at 96 dpi are 15875 x 10583 units: the width limits the zoom.
    EXPECT_NEAR(m_view->GetZoom(), 15875.0 / 21000, 0.001);
    const QPoint origin = PixelOf(0, 0);
    EXPECT_NEAR(origin.x(), 500 * m_view->GetZoom() * 96 / 2540, 1.5);
    SaveArtifact(m_view->grab().toImage(), "view.png");
}

TEST_F(ScaleView, DoubleClickSelectsTheFirstVisibleObject)
{
    // Inside the text box and on the line of the hidden layer: the text of the first visible layer wins.
    DoubleClick(PixelOf(4000, 5000));
    ASSERT_EQ(m_parent.received.size(), 1u);
    EXPECT_EQ(m_parent.received[0], (1 << 16) | 0);
    EXPECT_EQ(m_scale.GetSelectedLayerId(), 1);
    EXPECT_EQ(m_scale.GetSelectedObjectId(), 0);

    // Again on the selected object: posted, but nothing to repaint.
    QCoreApplication::processEvents();
    const int paints = m_view->PaintCount();
    DoubleClick(PixelOf(4000, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_parent.received.size(), 2u);
    EXPECT_EQ(m_view->PaintCount(), paints);

    // Right of the text only the line of the second layer lies.
    DoubleClick(PixelOf(15000, 5000));
    EXPECT_EQ(m_parent.received.back(), (2 << 16) | 0);
    SaveArtifact(m_view->grab().toImage(), "view-selected.png");

    // Empty space clears the selection and reports the miss.
    DoubleClick(PixelOf(15000, 8000));
    EXPECT_EQ(m_parent.received.back(), -1);
    EXPECT_EQ(m_scale.GetSelectedLayerId(), -1);
    EXPECT_EQ(m_scale.GetSelectedObjectId(), -1);

    int layerId = -1, objectId = -1;
    EXPECT_FALSE(CScaleWnd::HitTest(m_scale, 15000, 8000, &layerId, &objectId));
    m_scale.Layers()[2]->m_visible = false;
    EXPECT_FALSE(CScaleWnd::HitTest(m_scale, 15000, 5000, &layerId, &objectId));
}
