#pragma once
// A page of its own for the exports card (route /exports), reached from the developer page until
// that page hosts the card in its "Usage and export" tab: the card in a scroll area, at most
// 880 px wide.

#include "ui/frame/Page.h"

namespace talvo::exports {

class ExportsCard;

class ExportsPage final : public frame::Page {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidthPx = 880;

    explicit ExportsPage(frame::FrameServices& services, QWidget* parent = nullptr);

    ExportsCard* card() const { return m_card; }

private:
    ExportsCard* m_card;
};

} // namespace talvo::exports
