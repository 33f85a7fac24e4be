/** @file TabColorRules.cpp */
#include "app/window/TabColorRules.h"

#include <string>
#include <utility>

#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {

constexpr std::u16string_view kTabColorsSection = u"TabColors";

/** A hand-written colour value: a plain colour (red in the low byte) or a system colour; a
 *  missing key, a text that is no number and any other number give none. */
std::optional<TColor> readTabRuleColour(const TCustomIniFile& settings, const std::u16string& key) {
  const TColor value = settings.ReadInteger(kTabColorsSection, key, platform::qt::clNone);
  if ((value >= 0 && value <= 0xFFFFFF) || platform::qt::isSystemColor(value)) return value;
  return std::nullopt;
}

/** The folder a file lies in, without a trailing separator (the root keeps its own); "" for a
 *  bare name. */
QString tabRuleFolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return {};
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

}  // namespace

std::vector<TTabColorRule> ReadTabColorRules(const TCustomIniFile* settings) {
  std::vector<TTabColorRule> rules;
  if (settings == nullptr) return rules;
  for (int i = 0;; ++i) {
    const std::u16string number = QString::number(i).toStdU16String();
    const QString value = QString::fromStdU16String(settings->ReadString(kTabColorsSection, number, u"")).toLower();
    if (value.isEmpty()) break;
    TTabColorRule rule;
    rule.Value = value;
    rule.Top = readTabRuleColour(*settings, u"clTop" + number);
    rule.Bottom = readTabRuleColour(*settings, u"clBottom" + number);
    rule.OverrideActive = settings->ReadBool(kTabColorsSection, u"OverrideActive" + number, false);
    rules.push_back(std::move(rule));
  }
  return rules;
}

QString TabColorExtension(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? path.mid(dot) : QString();
}

TTabColors LookupTabColors(std::span<const TTabColorRule> rules, const QString& extension, const QString& path,
                           TColor inactive) {
  TTabColors colours{inactive, inactive, false, false};
  if (extension.isEmpty() || extension == QStringLiteral(".")) return colours;
  const QString ext = extension.toLower() + QLatin1Char(';');
  const QString folder = tabRuleFolderOf(path);
  const QString folderKey = QLatin1Char('.') + folder.toLower();
  for (const TTabColorRule& rule : rules) {
    const QString& v = rule.Value;
    const bool folderMatch = !folder.isEmpty() && v.size() == folderKey.size() + 1 && v.startsWith(folderKey);
    if (!v.contains(ext) && !folderMatch) continue;
    colours.Top = rule.Top.value_or(inactive);
    colours.Bottom = rule.Bottom.value_or(inactive);
    colours.OverrideActive = rule.OverrideActive;
    colours.Ruled = true;
    break;
  }
  return colours;
}

}  // namespace wexo::app
