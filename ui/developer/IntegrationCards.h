#pragma once
// The explanatory cards of the integration tab: A (an own interface with the user's sign-in),
// B (machine to machine with an API key, or its locked box) and the guide on sparing the
// server, which ends with a curl example and its copy button.

#include "ui/developer/ApiAddresses.h"
#include "ui/developer/DeveloperAccess.h"

class QWidget;

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::developer {

QWidget* makeClientCard(frame::FrameServices& services, const ApiAddresses& addresses, QWidget* parent);
QWidget* makeKeyAccessCard(frame::FrameServices& services, const DeveloperAccess& access, const ApiAddresses& addresses,
                           QWidget* parent);
QWidget* makeGuideCard(frame::FrameServices& services, const ApiAddresses& addresses, QWidget* parent);

} // namespace talvo::developer
