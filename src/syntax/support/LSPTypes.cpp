/** @file LSPTypes.cpp
 *  The JSON form of the language-server records. */
#include "syntax/support/LSPTypes.h"

#include <nlohmann/json.hpp>

#include "syntax/support/JsonCustomData.h"

namespace wexo {

namespace {

using nlohmann::json;
using custom_data::Utf16;
using custom_data::Utf8;

// Turns the language-server records into JSON and back. Writing starts at AsJSON, which dumps what
// the virtual AsJSONObject builds; reading starts at the text overload of AssignFromJSON, which
// parses, checks for an object and passes it to the virtual overload of the concrete record. The
// Read helpers take a member only when its type fits, so a partial object updates a record in
// place instead of resetting it. Text is UTF-16 in most fields and UTF-8 in the JSON, with Utf8
// and Utf16 converting at the border.
json PositionJson(const TLSPPosition& p) { return json{{"line", p.line}, {"character", p.character}}; }
json RangeJson(const TLSPRange& r) { return json{{"start", PositionJson(r.startPos)}, {"end", PositionJson(r.endPos)}}; }

/** A JSON value from its text; null for empty or unreadable text. */
json AnyValue(const std::string& text) {
  if (text.empty()) return nullptr;
  // The false argument turns off exceptions: text that does not parse comes back as a discarded
  // value, which the next line maps to null.
  json value = json::parse(text, nullptr, false);
  return value.is_discarded() ? json(nullptr) : value;
}

// The counterpart of AnyValue: null becomes empty text, so "none" survives a round trip. Other
// values are written anew in compact form, so the spacing of the original text is not kept.
std::string AnyText(const json& value) { return value.is_null() ? std::string() : value.dump(); }

json CommandJson(const TLSPCommand& c) {
  return json{{"title", Utf8(c.title)}, {"command", Utf8(c.command)}, {"arguments", AnyValue(c.arguments)}};
}

// Readers that take a member when it has the expected type and leave the field alone otherwise.
void Read(const json& o, const char* key, std::u16string& field) {
  const auto it = o.find(key);
  if (it != o.end() && it->is_string()) field = Utf16(it->get_ref<const std::string&>());
}
// Takes whole numbers only: 3 is read, while 3.0 and "3" leave the field as it was.
template <class Number>
void ReadNumber(const json& o, const char* key, Number& field) {
  const auto it = o.find(key);
  if (it != o.end() && it->is_number_integer()) field = static_cast<Number>(it->get<long long>());
}
void Read(const json& o, const char* key, bool& field) {
  const auto it = o.find(key);
  if (it != o.end() && it->is_boolean()) field = it->get<bool>();
}
void ReadPosition(const json& o, TLSPPosition& p) {
  if (!o.is_object()) return;
  ReadNumber(o, "line", p.line);
  ReadNumber(o, "character", p.character);
}
// The two ends are read independently, so an object with only "start" moves the start and keeps
// the old end.
void ReadRange(const json& o, const char* key, TLSPRange& r) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_object()) return;
  if (const auto s = it->find("start"); s != it->end()) ReadPosition(*s, r.startPos);
  if (const auto e = it->find("end"); e != it->end()) ReadPosition(*e, r.endPos);
}
void ReadCommand(const json& o, const char* key, TLSPCommand& c) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_object()) return;
  Read(*it, "title", c.title);
  Read(*it, "command", c.command);
  // A missing "arguments" keeps the old text, whereas an explicit null clears it.
  if (const auto a = it->find("arguments"); a != it->end()) c.arguments = AnyText(*a);
}

}  // namespace

// An indent of 2 breaks the text into lines with two spaces per level; -1 puts everything on one
// line.
std::string TLSPBaseParams::AsJSON(bool Ident, bool /*UniversalTime*/) const { return AsJSONObject().dump(Ident ? 2 : -1); }

bool TLSPBaseParams::AssignFromJSON(std::string_view JSON) {
  const json value = json::parse(JSON.begin(), JSON.end(), nullptr, false);
  // Valid JSON that is no object, such as [1], is refused too. Both checks come before the first
  // assignment, so a false result means an untouched record.
  if (value.is_discarded() || !value.is_object()) return false;
  // The argument is a json value, so this picks the virtual overload of the concrete record and
  // not this function again.
  AssignFromJSON(value);
  return true;
}

json TLSPTextEdit::AsJSONObject() const { return json{{"range", RangeJson(range)}, {"newText", Utf8(newText)}}; }

void TLSPTextEdit::AssignFromJSON(const json& JSON) {
  ReadRange(JSON, "range", range);
  Read(JSON, "newText", newText);
}

json TLSPBaseTextDocumentContentChangeEvent::AsJSONObject() const { return json{{"text", Utf8(text)}}; }

void TLSPBaseTextDocumentContentChangeEvent::AssignFromJSON(const json& JSON) { Read(JSON, "text", text); }

json TLSPTextDocumentContentChangeEvent::AsJSONObject() const {
  // The qualified name calls the base version directly; a virtual call would come back to this
  // override and recurse without end.
  json o = TLSPBaseTextDocumentContentChangeEvent::AsJSONObject();
  o["range"] = RangeJson(range);
  return o;
}

void TLSPTextDocumentContentChangeEvent::AssignFromJSON(const json& JSON) {
  TLSPBaseTextDocumentContentChangeEvent::AssignFromJSON(JSON);
  ReadRange(JSON, "range", range);
}

// Members start at their defaults and are then filled by the assignment operator, which keeps the
// copying of the owned edits in one place.
TLSPCompletionItem::TLSPCompletionItem(const TLSPCompletionItem& other) : TLSPBaseParams(other) { *this = other; }

// Written out by hand because the unique_ptr members cannot be copied by default. A new field has
// to be added here as well, or copies lose it, including those made by Clone and the base part of
// a copied TQXBitmap.
TLSPCompletionItem& TLSPCompletionItem::operator=(const TLSPCompletionItem& other) {
  // Without this check, assigning an item to itself would clear additionalTextEdits before they
  // are copied.
  if (this == &other) return *this;
  resolved = other.resolved;
  slabel = other.slabel;
  labelDetails = other.labelDetails;
  kind = other.kind;
  tags = other.tags;
  detail = other.detail;
  documentation = other.documentation;
  deprecated = other.deprecated;
  preselect = other.preselect;
  sortText = other.sortText;
  filterText = other.filterText;
  insertText = other.insertText;
  insertTextFormat = other.insertTextFormat;
  insertTextMode = other.insertTextMode;
  // Each item owns its own edit, so a later change to one copy does not reach the other.
  textEdit = other.textEdit ? std::make_unique<TLSPTextEdit>(*other.textEdit) : nullptr;
  textEditText = other.textEditText;
  additionalTextEdits.clear();
  // Null elements are passed over, so the copy may hold fewer edits than the source.
  for (const auto& edit : other.additionalTextEdits)
    if (edit) additionalTextEdits.push_back(std::make_unique<TLSPTextEdit>(*edit));
  commitCharacters = other.commitCharacters;
  command = other.command;
  data = other.data;
  return *this;
}

json TLSPCompletionItem::AsJSONObject() const {
  // Starting from an explicit array makes an empty list come out as [] instead of null.
  json edits = json::array();
  for (const auto& edit : additionalTextEdits)
    if (edit) edits.push_back(edit->AsJSONObject());
  json commit = json::array();
  for (const std::u16string& c : commitCharacters) commit.push_back(Utf8(c));
  // Members are written even at their defaults: empty text as "", and a missing textEdit or empty
  // data as null.
  return json{{"label", Utf8(slabel)},
              {"labelDetails", {{"detail", Utf8(labelDetails.detail)}, {"description", Utf8(labelDetails.description)}}},
              {"kind", kind},
              {"tags", tags},
              {"detail", Utf8(detail)},
              {"documentation", {{"kind", Utf8(documentation.kind)}, {"value", Utf8(documentation.value)}}},
              {"deprecated", deprecated},
              {"preselect", preselect},
              {"sortText", Utf8(sortText)},
              {"filterText", Utf8(filterText)},
              {"insertText", Utf8(insertText)},
              {"insertTextFormat", insertTextFormat},
              {"insertTextMode", insertTextMode},
              {"textEdit", textEdit ? textEdit->AsJSONObject() : json(nullptr)},
              {"textEditText", Utf8(textEditText)},
              {"additionalTextEdits", edits},
              {"commitCharacters", commit},
              {"command", CommandJson(command)},
              {"data", AnyValue(data)}};
}

void TLSPCompletionItem::AssignFromJSON(const json& JSON) {
  Read(JSON, "label", slabel);
  if (const auto it = JSON.find("labelDetails"); it != JSON.end() && it->is_object()) {
    Read(*it, "detail", labelDetails.detail);
    Read(*it, "description", labelDetails.description);
  }
  ReadNumber(JSON, "kind", kind);
  if (const auto it = JSON.find("tags"); it != JSON.end() && it->is_array()) {
    // The old list goes only once the new member is known to be an array. Elements of another type
    // are skipped: [1,"x",2] gives 1 and 2.
    tags.clear();
    for (const json& t : *it)
      if (t.is_number_integer()) tags.push_back(t.get<int>());
  }
  Read(JSON, "detail", detail);
  if (const auto it = JSON.find("documentation"); it != JSON.end()) {
    // The protocol allows a plain string as well as markup.
    if (it->is_string()) {
      // The kind is set along with the text, so that a kind from an earlier assignment does not
      // stay attached to plain text.
      documentation.kind = u"plaintext";
      documentation.value = Utf16(it->get_ref<const std::string&>());
    } else if (it->is_object()) {
      Read(*it, "kind", documentation.kind);
      Read(*it, "value", documentation.value);
    }
  }
  Read(JSON, "deprecated", deprecated);
  Read(JSON, "preselect", preselect);
  Read(JSON, "sortText", sortText);
  Read(JSON, "filterText", filterText);
  Read(JSON, "insertText", insertText);
  ReadNumber(JSON, "insertTextFormat", insertTextFormat);
  ReadNumber(JSON, "insertTextMode", insertTextMode);
  if (const auto it = JSON.find("textEdit"); it != JSON.end()) {
    if (it->is_object()) {
      // A fresh edit keeps the old range and text from showing through where the new object leaves
      // them out.
      textEdit = std::make_unique<TLSPTextEdit>();
      textEdit->AssignFromJSON(*it);
    } else if (it->is_null()) {
      // An explicit null removes the edit; an absent member or one of another type keeps it.
      textEdit.reset();
    }
  }
  Read(JSON, "textEditText", textEditText);
  if (const auto it = JSON.find("additionalTextEdits"); it != JSON.end() && it->is_array()) {
    additionalTextEdits.clear();
    for (const json& e : *it) {
      if (!e.is_object()) continue;
      auto edit = std::make_unique<TLSPTextEdit>();
      edit->AssignFromJSON(e);
      additionalTextEdits.push_back(std::move(edit));
    }
  }
  if (const auto it = JSON.find("commitCharacters"); it != JSON.end() && it->is_array()) {
    commitCharacters.clear();
    for (const json& c : *it)
      if (c.is_string()) commitCharacters.push_back(Utf16(c.get_ref<const std::string&>()));
  }
  ReadCommand(JSON, "command", command);
  // Any JSON type is accepted and kept as its text: the object {"id":7} is stored as those
  // characters, and null as empty text.
  if (const auto it = JSON.find("data"); it != JSON.end()) data = AnyText(*it);
}

// Here data is plain text written as a JSON string, unlike the completion item's data, which holds
// JSON text and is parsed on writing.
json TLSPCodeLens::AsJSONObject() const {
  return json{{"range", RangeJson(range)}, {"command", CommandJson(command)}, {"data", Utf8(data)}};
}

void TLSPCodeLens::AssignFromJSON(const json& JSON) {
  ReadRange(JSON, "range", range);
  ReadCommand(JSON, "command", command);
  Read(JSON, "data", data);
}

}  // namespace wexo
