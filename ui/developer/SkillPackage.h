#pragma once
// The skill package for Claude (talvo-claude-skill.zip): the folder entry and the skill document
// under it, both deflated at level 9 with a fixed time and no extra fields or comment, so every
// build of it gives the same bytes.

#include <QByteArray>
#include <QString>

#include <variant>

namespace talvo::developer {

inline constexpr QLatin1StringView kSkillPackageName{"talvo-claude-skill.zip"};
inline constexpr QLatin1StringView kSkillFolder{"talvo-market-data/"};
inline constexpr QLatin1StringView kSkillDocumentEntry{"talvo-market-data/SKILL.md"};

// The skill document as the program carries it.
QByteArray skillDocument();

// The package's bytes, or the zip writer's reason for failing.
using SkillPackage = std::variant<QByteArray, QString>;
SkillPackage buildSkillPackage(const QByteArray& document);
SkillPackage buildSkillPackage();

} // namespace talvo::developer
