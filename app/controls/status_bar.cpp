/*
 * Builds a status bar from labels that it positions itself. Adding a panel, changing a width or
 * resizing the bar leads to LayOutPanels, which sets the panels edge to edge in the order they
 * were added. A panel is a plain label or one painted through its owner's callback, and its index
 * is its place in m_panels. A panel shows a link while its kLinkText property is set; PanelText
 * and SetPanelText both rely on that property.
 */
#include "app/controls/status_bar.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace {

// The plain text of a panel that shows a link.
constexpr char kLinkText[] = "kvrLinkText";

// A panel whose face the owner paints inside the sunken frame.
class OwnerDrawnPanel : public QLabel {
public:
    OwnerDrawnPanel(QWidget* parent, int index, TStatusBar::PanelPainter painter)
        : QLabel(parent), m_index(index), m_painter(std::move(painter))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // QLabel's own painting is not called, so the frame must be drawn here and the label's
        // text does not appear unless the painter draws it.
        drawFrame(&painter);
        if (m_painter)
            m_painter(painter, m_index, contentsRect());
    }

private:
    int m_index;
    TStatusBar::PanelPainter m_painter;
};

} // namespace

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

void TStatusBar::AddPanel(int width, Qt::Alignment alignment)
{
    // A null painter makes AddOwnerDrawnPanel create a plain QLabel, for which IsOwnerDrawn is
    // false.
    AddOwnerDrawnPanel(width, alignment, nullptr);
}

// The panel takes PanelCount() as its index before it is appended, so the index passed to the
// painter matches its position in m_panels. The bar owns the labels as their parent; the vector
// only points to them.
void TStatusBar::AddOwnerDrawnPanel(int width, Qt::Alignment alignment, PanelPainter painter)
{
    // Placed by the bar itself: the status bar's own layout puts gaps between
    // its widgets and would push the last panel past the edge.
    QLabel* panel = painter ? new OwnerDrawnPanel(this, PanelCount(), std::move(painter)) : new QLabel(this);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(m_panels.size()));
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(width);
    // A link's target reaches the desktop here alone, as a URL: nothing is
    // run through a shell.
    panel->setOpenExternalLinks(false);
    connect(panel, &QLabel::linkActivated, panel, [](const QString& link) {
        // Strict parsing turns a malformed link into an empty URL instead of repairing it.
        QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
    });
    m_panels.push_back(panel);
    LayOutPanels();
    updateGeometry();
}

QSize TStatusBar::sizeHint() const
{
    int width = 0;
    int height = fontMetrics().height();
    for (const QLabel* panel : m_panels) {
        width += panel->width();
        height = std::max(height, panel->sizeHint().height());
    }
    // The extra 2 pixels match the gap that LayOutPanels leaves above the panels.
    return QSize(width, height + 2);
}

QSize TStatusBar::minimumSizeHint() const
{
    // A minimum width of 0 lets the window become narrower than the panels together.
    return QSize(0, sizeHint().height());
}

bool TStatusBar::IsOwnerDrawn(int index) const
{
    return dynamic_cast<const OwnerDrawnPanel*>(m_panels.at(index)) != nullptr;
}

QWidget* TStatusBar::PanelWidget(int index) const
{
    // at() throws std::out_of_range for an index without a panel; the other index methods check in
    // the same way.
    return m_panels.at(index);
}

int TStatusBar::PanelWidth(int index) const
{
    return m_panels.at(index)->width();
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    m_panels.at(index)->setFixedWidth(width);
    LayOutPanels();
}

QString TStatusBar::PanelText(int index) const
{
    const QLabel* panel = m_panels.at(index);
    const QVariant linkText = panel->property(kLinkText);
    // For a link, text() would return the anchor markup, so the plain text kept in the property is
    // returned.
    return linkText.isValid() ? linkText.toString() : panel->text();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    QLabel* panel = m_panels.at(index);
    if (panel->property(kLinkText).isValid()) {
        // Setting an invalid QVariant removes the property, so the panel no longer counts as a
        // link.
        panel->setProperty(kLinkText, QVariant());
        panel->setTextFormat(Qt::AutoText);
        panel->setTextInteractionFlags(Qt::NoTextInteraction);
        panel->setToolTip(QString());
    }
    panel->setText(text);
}

void TStatusBar::SetPanelLink(int index, const QString& text, const QUrl& target)
{
    QLabel* panel = m_panels.at(index);
    panel->setProperty(kLinkText, text);
    panel->setTextFormat(Qt::RichText);
    panel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Both values go into one arg() call because an encoded URL may contain sequences such as
    // "%20", which a second, chained arg() could take for a place marker. Escaping keeps quotes
    // and angle brackets in either value from ending the attribute or the tag.
    panel->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(QString::fromLatin1(target.toEncoded()).toHtmlEscaped(), text.toHtmlEscaped()));
    panel->setToolTip(text);
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    LayOutPanels();
}

void TStatusBar::LayOutPanels()
{
    int left = 0;
    for (QLabel* panel : m_panels) {
        // Widths of 100 and 50 put the panels at 0 and 100. The height is held at 0 when the bar
        // is lower than the 2-pixel gap.
        panel->setGeometry(left, 2, panel->width(), std::max(0, height() - 2));
        left += panel->width();
    }
}
