/** @file OptionSearch.cpp
 *  The option search of the options dialog: the index is built from the captions the dialog
 *  shows (section panels, labels, check boxes, radio buttons, group boxes and buttons, page by
 *  page), again when the language changed; a hit opens its page, unrolls its section and
 *  focuses the control. Controls that are hidden are not indexed. */
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

#include "app/options/OptionDialog.h"
#include "app/options/OptionPages.h"
#include "app/options/OptionSearchBox.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "text/ini/MemIni.h"

namespace wexo::app {
namespace {

/** A caption as the user reads it: without the "&" of a keyboard accelerator. */
std::u16string searchCaptionOf(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text.trimmed().toStdU16String();
}

/** The widgets of a layout in layout order, nested layouts included. */
void collectLayoutWidgets(const QLayout* layout, std::vector<QWidget*>& into) {
  if (layout == nullptr) return;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item == nullptr) continue;
    if (QWidget* widget = item->widget()) into.push_back(widget);
    else collectLayoutWidgets(item->layout(), into);
  }
}

/** Whether `widget` is an option the index names, and its kind. */
bool describeSearchControl(QWidget* widget, TFindInfo& info, QString& caption) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    info.bLabel = true;
    info.bHeader = (label->alignment() & Qt::AlignVCenter) != 0 && label->buddy() == nullptr;
    caption = label->text();
  } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    info.bRadio = true;
    caption = radio->text();
  } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    info.bCheck = true;
    caption = check->text();
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    info.bGroup = true;
    caption = group->title();
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    info.bButton = true;
    caption = button->text();
  } else {
    return false;
  }
  info.Ctrl = widget;
  info.CtrlName = widget->objectName().toStdU16String();
  return true;
}

class TOptionSearchIndexer {
public:
  TOptionSearchIndexer(TOptionSearchIndex& index, int page) : FIndex(index), FPage(page) {}

  void AddSection(TOptionSection& section) {
    FPrefix = LangText(kOptionPageTexts[FPage].Section, kOptionPageTexts[FPage].Key, kOptionPageTexts[FPage].English);
    TFindInfo panel;
    panel.PageIndex = FPage;
    panel.Ctrl = &section;
    panel.CtrlName = section.objectName().toStdU16String();
    panel.bHeader = true;
    Add(section.Caption(), panel);
    std::vector<QWidget*> children;
    collectLayoutWidgets(&section.Body(), children);
    for (std::size_t i = 0; i < children.size(); ++i) {
      TFindInfo info;
      info.PageIndex = FPage;
      info.ControlIndex = static_cast<int>(i);
      QString caption;
      if (children[i]->isHidden() || !describeSearchControl(children[i], info, caption)) continue;
      Add(caption, info);
      if (!info.bGroup) continue;
      std::vector<QWidget*> inner;
      collectLayoutWidgets(children[i]->layout(), inner);
      for (std::size_t j = 0; j < inner.size(); ++j) {
        TFindInfo member;
        member.PageIndex = FPage;
        member.ControlIndex = static_cast<int>(j);
        member.GroupIndex = static_cast<int>(i);
        QString memberCaption;
        if (inner[j]->isHidden() || qobject_cast<QGroupBox*>(inner[j]) != nullptr ||
            qobject_cast<QPushButton*>(inner[j]) != nullptr || !describeSearchControl(inner[j], member, memberCaption))
          continue;
        Add(memberCaption, member);
      }
    }
  }

private:
  // Controls without a caption would all index as the bare page name, which leads nowhere.
  void Add(const QString& caption, TFindInfo& info) {
    const std::u16string text = searchCaptionOf(caption);
    if (text.empty()) return;
    FIndex.Add(FPrefix, text, info);
  }

  TOptionSearchIndex& FIndex;
  int FPage;
  std::u16string FPrefix;
};

void fillFunctionList(TOptionDialog& dialog, TOptionSearchIndex& index) {
  index.Clear();
  for (int page = 0; page < kOptionPageCount; ++page) {
    TOptionSearchIndexer indexer(index, page);
    for (const TOptionSectionInfo& info : kOptionSections) {
      if (info.Page != page) continue;
      TOptionSection& section = dialog.Section(info.Id);
      if (!section.isHidden()) indexer.AddSection(section);
    }
  }
}

/** The section panel that holds `control`, or the control when it is one. */
TOptionSection* enclosingSection(QWidget* control) {
  for (QWidget* w = control; w != nullptr; w = w->parentWidget())
    if (auto* section = qobject_cast<TOptionSection*>(w)) return section;
  return nullptr;
}

void jumpToOption(TOptionDialog& dialog, const TFindInfo& info) {
  if (info.PageIndex < 0 || info.PageIndex >= kOptionPageCount) return;
  dialog.ShowPage(info.PageIndex);
  QWidget* control = info.Ctrl;
  if (control == nullptr) return;
  TOptionSection* section = enclosingSection(control);
  if (section != nullptr) {
    if (!section->IsExpanded()) section->SetExpanded(true);
    section->Header()->setFocus();
  }
  if (QScrollArea* area = dialog.PageScrollArea(info.PageIndex)) {
    if (section != nullptr) area->ensureWidgetVisible(section);
    if (control != section) area->ensureWidgetVisible(control);
  }
  if (!control->isEnabled() || control == section) return;
  if (info.bLabel) {
    if (QWidget* buddy = static_cast<QLabel*>(control)->buddy()) buddy->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (info.bGroup) {
    // A group takes no focus itself: its first enabled member does.
    std::vector<QWidget*> members;
    collectLayoutWidgets(control->layout(), members);
    for (QWidget* member : members) {
      if (member->isEnabled() && member->focusPolicy() != Qt::NoFocus) {
        member->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
    return;
  }
  control->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void AttachOptionSearch(TOptionDialog& dialog) {
  QLineEdit* box = dialog.FindBox();
  if (box == nullptr) return;
  auto* search = new TOptionSearch(box, &dialog);
  search->setObjectName(QStringLiteral("OptionSearch"));
  search->SetJump([&dialog](const TFindInfo& info) { jumpToOption(dialog, info); });
  // Built at the first showing from the captions shown, and again when the language changed.
  auto language = std::make_shared<std::u16string>();
  auto built = std::make_shared<bool>(false);
  dialog.AddShowHook([&dialog, search, language, built] {
    const std::u16string current =
        SettingsIni != nullptr ? SettingsIni->ReadString(u"Customize", u"Language", u"") : std::u16string();
    if (*built && current == *language) return;
    fillFunctionList(dialog, search->Index());
    *language = current;
    *built = true;
  });
  // With hits listed, OK jumps to the selected hit and Cancel empties the search: the dialog stays.
  dialog.AddCloseGuard([search](bool accepted) {
    if (!search->Active()) return false;
    if (accepted) search->ShowSearchHit();
    else search->ClearSearch();
    return true;
  });
}

}  // namespace wexo::app
