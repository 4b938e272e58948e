#pragma once
// Card C of the integration tab: Claude with a 7-day read-only key and the skill package. "Create
// a key for Claude" asks for an authenticator code, makes the key, opens the created dialog and
// saves the key file at once; "Download the skill" saves the package. Without the plan's AI
// access the card holds only its locked box.

#include "ui/developer/ApiAddresses.h"
#include "ui/developer/DeveloperAccess.h"

#include <QFrame>

#include <memory>

class QPushButton;

namespace talvo::account {
class CodeDialog;
}
namespace talvo::frame {
struct FrameServices;
}

namespace talvo::developer {

class AiKeyDialog;

// The assistant maker's help article on using skills.
inline constexpr QLatin1StringView kSkillsHelpUrl{
    "https://support.claude.com/en/articles/12512180-using-skills-in-claude"};

class AiCard final : public QFrame {
    Q_OBJECT
public:
    AiCard(frame::FrameServices& services, const DeveloperAccess& access, ApiAddresses addresses,
           QWidget* parent = nullptr);

    account::CodeDialog* askForKey();
    // Builds the skill package and saves it; a failure is told by a toast.
    void downloadSkill();

    QPushButton* createKeyButton() const { return m_createKey; }
    QPushButton* downloadSkillButton() const { return m_downloadSkill; }
    AiKeyDialog* createdDialog() const { return m_created; }

signals:
    // A key was made: the keys list should be loaded again.
    void keyCreated();

private:
    void addSteps();
    void showCreated(const QByteArray& keyFile, std::optional<qint64> expiresAtMs);

    frame::FrameServices& m_services;
    ApiAddresses m_addresses;
    QPushButton* m_createKey = nullptr;
    QPushButton* m_downloadSkill = nullptr;
    AiKeyDialog* m_created = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::developer
