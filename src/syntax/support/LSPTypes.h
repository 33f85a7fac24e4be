/** @file LSPTypes.h
 *  The language-server records of completion entries and of the editor's language-server hooks:
 *  positions, ranges, edits, commands, markup, document changes, code lenses and the completion
 *  item, each with its JSON form. Member names are the protocol's: a completion item's text is
 *  written as "label", a range's ends as "start" and "end"; what the editor keeps for itself
 *  (resolved, rangeLength) is left out. Fields the protocol types as "any value" hold their JSON
 *  text. Reading JSON never throws: text that is no JSON object assigns nothing. */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

struct TLSPPosition {
  std::uint32_t line = 0;       // 0-based row
  std::uint32_t character = 0;  // 0-based column
  bool operator==(const TLSPPosition&) const = default;
};

struct TLSPRange {
  TLSPPosition startPos;  // JSON "start"
  TLSPPosition endPos;    // JSON "end"
  bool operator==(const TLSPRange&) const = default;
};

struct TLSPCommand {
  std::u16string title;
  std::u16string command;
  std::string arguments;  // JSON text of any value; empty for none
  bool operator==(const TLSPCommand&) const = default;
};

struct TLSPMarkupContent {
  std::u16string kind;
  std::u16string value;
  bool operator==(const TLSPMarkupContent&) const = default;
};

struct TLSPCompletionItemLabelDetails {
  std::u16string detail;
  std::u16string description;
  bool operator==(const TLSPCompletionItemLabelDetails&) const = default;
};

/** The JSON operations every record class carries. */
class TLSPBaseParams : public TObject {
public:
  /** The object as JSON text: indented with Ident. UniversalTime concerns date values, which
   *  these records do not hold. */
  [[nodiscard]] std::string AsJSON(bool Ident = false, bool UniversalTime = false) const;
  [[nodiscard]] virtual nlohmann::json AsJSONObject() const = 0;
  /** Fills the fields from the members of a JSON object; false (nothing assigned) when the
   *  text is no JSON object. */
  bool AssignFromJSON(std::string_view JSON);
  bool AssignFromJSON(const char* JSON) { return AssignFromJSON(std::string_view(JSON)); }
  bool AssignFromJSON(const std::string& JSON) { return AssignFromJSON(std::string_view(JSON)); }
  virtual void AssignFromJSON(const nlohmann::json& JSON) = 0;
};

class TLSPTextEdit : public TLSPBaseParams {
public:
  TLSPRange range;
  std::u16string newText;

  [[nodiscard]] std::unique_ptr<TObject> Clone() const override { return std::make_unique<TLSPTextEdit>(*this); }
  [[nodiscard]] nlohmann::json AsJSONObject() const override;
  using TLSPBaseParams::AssignFromJSON;
  void AssignFromJSON(const nlohmann::json& JSON) override;
};

class TLSPBaseTextDocumentContentChangeEvent : public TLSPBaseParams {
public:
  std::u16string text;

  [[nodiscard]] nlohmann::json AsJSONObject() const override;
  using TLSPBaseParams::AssignFromJSON;
  void AssignFromJSON(const nlohmann::json& JSON) override;
};

class TLSPTextDocumentContentChangeEvent : public TLSPBaseTextDocumentContentChangeEvent {
public:
  TLSPRange range;
  std::uint32_t rangeLength = 0;  // not in the JSON form

  [[nodiscard]] nlohmann::json AsJSONObject() const override;
  using TLSPBaseParams::AssignFromJSON;
  void AssignFromJSON(const nlohmann::json& JSON) override;
};

class TLSPCompletionItem : public TLSPBaseParams {
public:
  TLSPCompletionItem() = default;
  TLSPCompletionItem(const TLSPCompletionItem& other);
  TLSPCompletionItem& operator=(const TLSPCompletionItem& other);
  ~TLSPCompletionItem() override = default;

  [[nodiscard]] std::unique_ptr<TObject> Clone() const override { return std::make_unique<TLSPCompletionItem>(*this); }
  [[nodiscard]] nlohmann::json AsJSONObject() const override;
  using TLSPBaseParams::AssignFromJSON;
  void AssignFromJSON(const nlohmann::json& JSON) override;

  bool resolved = false;  // not in the JSON form
  std::u16string slabel;  // JSON "label"
  TLSPCompletionItemLabelDetails labelDetails;
  int kind = 0;
  std::vector<int> tags;
  std::u16string detail;
  TLSPMarkupContent documentation;
  bool deprecated = false;
  bool preselect = false;
  std::u16string sortText;
  std::u16string filterText;
  std::u16string insertText;
  std::uint32_t insertTextFormat = 0;  // 2: the insert text is a snippet
  std::uint32_t insertTextMode = 0;
  std::unique_ptr<TLSPTextEdit> textEdit;
  std::u16string textEditText;
  std::vector<std::unique_ptr<TLSPTextEdit>> additionalTextEdits;  // owned
  std::vector<std::u16string> commitCharacters;
  TLSPCommand command;
  std::string data;  // JSON text of any value; empty for none
};

class TLSPCodeLens : public TLSPBaseParams {
public:
  TLSPRange range;
  TLSPCommand command;
  std::u16string data;

  [[nodiscard]] nlohmann::json AsJSONObject() const override;
  using TLSPBaseParams::AssignFromJSON;
  void AssignFromJSON(const nlohmann::json& JSON) override;
};

}  // namespace wexo
