// The dictionary over Hunspell, against the hunspell program's own answers: English and German
// system dictionaries, and a small ISO-8859-1 dictionary for words that its encoding cannot hold.
// The user's word list (UTF-8, read in any of its older encodings), suggestions, adding a word
// and loading failures.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "memo/spelling/NHunspell.h"
#include "platform/Codec.h"

namespace wexo {
namespace {

// The word tables here are judged twice, by fixed expectations and, where it is installed, by the
// hunspell executable. CheckTable joins the two: it loads a dictionary into a fresh TNHunspell,
// passes the table's words to ProgramVerdicts and compares the answers word by word. The other
// tests call TNHunspell directly and watch what a load, an added word or an unload leaves behind.
// Dictionaries are named by a base path without extension, so a name is appended to one of these
// folders, which both end in a slash.
const std::u16string kSystem = u"/usr/share/hunspell/";
const std::u16string kFixtures = QString::fromUtf8(WEXO_TEST_DATA_DIR "/spelling/").toStdU16String();

// Looks for the .dic file only; a missing .aff would not skip the test.
bool Installed(const std::u16string& name) { return std::filesystem::exists(std::filesystem::path(kSystem + name + u".dic")); }

/** The hunspell program's verdicts (true: misspelt) for words, one per line, through its pipe
 *  mode; empty when the program is missing. */
std::map<std::u16string, bool> ProgramVerdicts(const std::u16string& dictionary, const std::vector<std::u16string>& words) {
  // The map is also empty when the program does not start in time. CheckTable tells an absent
  // program from a silent one by looking for the executable again.
  std::map<std::u16string, bool> verdicts;
  if (QStandardPaths::findExecutable(QStringLiteral("hunspell")).isEmpty()) return verdicts;
  QProcess program;
  // The input is declared as UTF-8 whatever the dictionary's own encoding is, so the same bytes
  // can be sent for each dictionary.
  program.start(QStringLiteral("hunspell"), {QStringLiteral("-d"), QString::fromStdU16String(dictionary), QStringLiteral("-i"),
                                              QStringLiteral("utf-8"), QStringLiteral("-a")});
  if (!program.waitForStarted(10000)) return verdicts;
  QByteArray input;
  // In pipe mode the caret marks the rest of the line as text to check; without it a word starting
  // with a command character would be taken as a command.
  for (const std::u16string& word : words) input += "^" + QString::fromStdU16String(word).toUtf8() + "\n";
  program.write(input);
  // The end of input lets the program finish; left open, the wait below would run to its 30
  // seconds.
  program.closeWriteChannel();
  program.waitForFinished(30000);
  const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
  // After the banner, each input line answers with one line per token and an empty line.
  std::size_t word = 0;
  // Set once the current word has its verdict. An empty line moves on to the next word only after
  // an answer, so extra empty lines do not shift verdicts to the wrong words.
  bool answered = false;
  for (int i = 1; i < lines.size() && word < words.size(); ++i) {
    const QByteArray& line = lines[i];
    if (line.isEmpty()) {
      if (answered) ++word;
      answered = false;
      continue;
    }
    // The first token decides for the whole word. The program marks a known word with '*', one
    // found through its root with '+' and a compound with '-'; other marks, such as '&' with
    // suggestions, count as misspelt.
    if (!answered) verdicts[words[word]] = line[0] != '*' && line[0] != '+' && line[0] != '-';
    answered = true;
  }
  return verdicts;
}

struct Case {
  const char16_t* word;
  bool misspelt;
};

void CheckTable(const std::u16string& dictionary, const std::vector<Case>& table) {
  TNHunspell speller;
  // The word list path does not exist, so no user's words can change the verdicts.
  const TDictionaryLoad load = speller.LoadDictionary(dictionary, {}, u"/nonexistent/words.user");
  // A failed assertion returns from this helper only; the calling test goes on after it.
  ASSERT_TRUE(load.Ok) << QString::fromStdU16String(load.Error).toStdString();
  std::vector<std::u16string> words;
  for (const Case& c : table) words.emplace_back(c.word);
  const std::map<std::u16string, bool> program = ProgramVerdicts(dictionary, words);
  for (const Case& c : table) {
    const std::u16string word = c.word;
    const bool misspelt = !speller.Spell(word);
    EXPECT_EQ(misspelt, c.misspelt) << QString::fromStdU16String(word).toStdString();
    const auto found = program.find(word);
    // Words the program gave no answer for are held against the table alone.
    if (found != program.end()) {
      EXPECT_EQ(misspelt, found->second) << "differs from the hunspell program: " << QString::fromStdU16String(word).toStdString();
    }
  }
  // Without this check, output that could not be read would pass as if the program were not
  // installed.
  EXPECT_FALSE(program.empty() && !QStandardPaths::findExecutable(QStringLiteral("hunspell")).isEmpty())
      << "the hunspell program answered nothing";
}

TEST(NHunspell, EnglishWordsAsTheHunspellProgramJudgesThem) {
  if (!Installed(u"en_US")) GTEST_SKIP() << "no en_US dictionary";
  CheckTable(kSystem + u"en_US", {{u"hello", false},      {u"teh", true},     {u"don't", false},       {u"don\u2019t", false},
                                  {u"recieve", true},     {u"Colour", true},  {u"color", false},       {u"NASA", false},
                                  {u"nasa", true},        {u"London", false}, {u"london", true},       {u"caf\u00E9", true},
                                  {u"naive", false},      {u"wrod", true},    {u"The", false},         {u"THE", false},
                                  {u"cat's", false},      {u"unbelievable", false}, {u"unbeleivable", true},
                                  {u"misspelled", false}, {u"\u00DCber", true}});
}

TEST(NHunspell, GermanWordsAsTheHunspellProgramJudgesThem) {
  if (!Installed(u"de_DE")) GTEST_SKIP() << "no de_DE dictionary";
  CheckTable(kSystem + u"de_DE",
             {{u"Stra\u00DFe", false},      {u"Strasse", true},         {u"\u00DCber", false},         {u"\u00FCber", false},
              {u"Fu\u00DFball", false},     {u"Fussball", true},        {u"H\u00E4user", false},       {u"Hausschl\u00FCssel", false},
              {u"Gr\u00F6\u00DFe", false},  {u"M\u00E4dchen", false},   {u"Maedchen", true},           {u"Kindergarten", false},
              {u"kindergarten", true},      {u"Donaudampfschiff", false}, {u"Rechtschreibfehler", false}, {u"Rechtschreibfeler", true},
              {u"Schmeterling", true}});
}

TEST(NHunspell, WordsOutsideTheDictionaryEncodingAreMisspelt) {
  // The fixture is ISO-8859-1: Cyrillic, Greek, the euro sign and emoji cannot be written in it.
  // The program stumbles over such words (it reports a conversion error and takes them as
  // correct); a word the dictionary cannot even hold is misspelt here.
  CheckTable(kFixtures + u"latin1", {{u"caf\u00E9", false},       {u"caf\u00E9s", false},     {u"na\u00EFve", false},
                                     {u"hello", false},           {u"hellos", false},         {u"\u00FCber", false},
                                     {u"\u00DCber", false},       {u"stra\u00DFe", false},    {u"Wexo", false},
                                     {u"wexo", true},             {u"cafe", true},            {u"helo", true}});
  TNHunspell speller;
  ASSERT_TRUE(speller.LoadDictionary(kFixtures + u"latin1", {}, u"/nonexistent/words.user").Ok);
  EXPECT_EQ(speller.Encoding(), "ISO8859-1");
  // One character the encoding lacks is enough: "hello" is a word of the fixture, yet it is
  // rejected with an emoji behind it. The last two hold half a surrogate pair, which is no valid
  // text in any encoding.
  for (const std::u16string word : {std::u16string(u"\u043A\u043E\u0442"), std::u16string(u"\u03C9mega"), std::u16string(u"\u20ACuro"),
                                    std::u16string(u"hello\U0001F600"), std::u16string(u"hel\xD800lo"), std::u16string(u"\xDC00")})
    EXPECT_FALSE(speller.Spell(word)) << QString::fromStdU16String(word).toStdString();
  std::vector<std::u16string> suggestions;
  // True with an empty list means that the dictionary was asked and had nothing to offer; false is
  // the answer when none is loaded.
  EXPECT_TRUE(speller.Suggest(u"\u043A\u043E\u0442", suggestions));
  EXPECT_TRUE(suggestions.empty());
  EXPECT_FALSE(speller.Add(u"\u043A\u043E\u0442")) << "a word the encoding cannot hold is not added";
  // In a UTF-8 dictionary only a broken UTF-16 text is beyond the encoding.
  if (Installed(u"en_US")) {
    ASSERT_TRUE(speller.LoadDictionary(kSystem + u"en_US", {}, u"/nonexistent/words.user").Ok);
    EXPECT_FALSE(speller.Spell(u"hel\xD800lo"));
    // This is a valid surrogate pair that UTF-8 can hold, so being encodable does not make it a
    // word.
    EXPECT_FALSE(speller.Spell(u"\U0001D400bc"));
  }
}

TEST(NHunspell, SuggestionsComeInTheLibraryOrder) {
  TNHunspell speller;
  ASSERT_TRUE(speller.LoadDictionary(kFixtures + u"latin1", {}, u"/nonexistent/words.user").Ok);
  std::vector<std::u16string> list{u"kept"};
  EXPECT_TRUE(speller.Suggest(u"cafe", list));
  // Stops here if nothing was appended, since list[1] is read below.
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0], u"kept") << "suggestions are appended";
  EXPECT_EQ(list[1], u"caf\u00E9") << "converted from the dictionary's encoding";
  EXPECT_EQ(speller.CurrentWord(), u"cafe");
  speller.Unload();
  list.clear();
  EXPECT_FALSE(speller.Suggest(u"cafe", list));
  EXPECT_FALSE(speller.Spell(u"hello")) << "nothing loaded: every word is rejected";
  EXPECT_FALSE(speller.Loaded());
}

TEST(NHunspell, AddedWordsPersistInTheUserListAsUtf8) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::u16string list = folder.filePath(QStringLiteral("latin1.user")).toStdU16String();
  {
    // This speller is gone before the file is read, so the later one can know the word only from
    // the disk.
    TNHunspell speller;
    ASSERT_TRUE(speller.LoadDictionary(kFixtures + u"latin1", {}, list).Ok);
    EXPECT_TRUE(speller.UserWords().empty()) << "no list file yet";
    EXPECT_FALSE(speller.Spell(u"Zw\u00F6lf"));
    std::u16string error;
    EXPECT_TRUE(speller.Add(u"Zw\u00F6lf", &error));
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(speller.Spell(u"Zw\u00F6lf"));
  }
  std::ifstream in(std::filesystem::path(list), std::ios::binary);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The list does not follow the dictionary's encoding: U+00F6 is the two bytes C3 B6 here, but
  // the single byte F6 in ISO-8859-1.
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" "Zw\xC3\xB6lf\n");
  TNHunspell again;
  ASSERT_TRUE(again.LoadDictionary(kFixtures + u"latin1", {}, list).Ok);
  EXPECT_TRUE(again.Spell(u"Zw\u00F6lf")) << "the user's words are accepted after a new load";
  // Another dictionary without a list starts with none.
  ASSERT_TRUE(again.LoadDictionary(kFixtures + u"latin1", {}, folder.filePath(QStringLiteral("other.user")).toStdU16String()).Ok);
  EXPECT_TRUE(again.UserWords().empty());
  // A load replaces the user's words instead of adding to those of the previous list.
  EXPECT_FALSE(again.Spell(u"Zw\u00F6lf"));
}

TEST(NHunspell, UserListsAreReadInTheirEncoding) {
  const struct {
    const char* what;
    // A std::string because the UTF-16 case contains zero bytes. Its length is given explicitly:
    // two for the mark and two for each of ten characters, 22 in all.
    std::string bytes;
  } cases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" "caf\xC3\xA9\r\nZw\xC3\xB6lf\n"},
      {"UTF-8 without a mark", "caf\xC3\xA9\nZw\xC3\xB6lf"},
      {"UTF-16 little-endian", std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\n\0Z\0w\0\xF6\0l\0f\0", 22)},
      {"the ANSI code page", "caf\xE9\nZw\xF6lf\n\n"},
  };
  // Fixes how the last case is decoded. Its E9 is followed by a line feed, which is not valid
  // UTF-8, and in code page 1252 it stands for U+00E9.
  platform::setAnsiCodePage(1252);
  // The four cases must give the same two words: the mark and the carriage return belong to no
  // word, a last line without an end still counts, and an empty line adds nothing.
  for (const auto& c : cases)
    EXPECT_EQ(TNHunspell::ReadWordList(c.bytes), (std::vector<std::u16string>{u"caf\u00E9", u"Zw\u00F6lf"})) << c.what;
  // Neither word fits a Latin-1 dictionary, but the list format carries both there and back.
  EXPECT_EQ(TNHunspell::ReadWordList(TNHunspell::WriteWordList({u"\u043A\u043E\u0442", u"\U0001F600"})),
            (std::vector<std::u16string>{u"\u043A\u043E\u0442", u"\U0001F600"}));
}

TEST(NHunspell, LoadingFailuresSayWhyAndLeaveNothingLoaded) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::u16string base = folder.filePath(QStringLiteral("half")).toStdU16String();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // load reads it.
  std::ofstream(std::filesystem::path(base + u".aff")) << "SET UTF-8\n";
  TNHunspell speller;
  // A working dictionary comes first, so that the failed load has something to unload.
  ASSERT_TRUE(speller.LoadDictionary(kFixtures + u"latin1", {}, u"/nonexistent/words.user").Ok);
  TDictionaryLoad load = speller.LoadDictionary(base, {}, u"/nonexistent/words.user");
  EXPECT_FALSE(load.Ok);
  EXPECT_NE(load.Error.find(u"half.dic"), std::u16string::npos);
  EXPECT_FALSE(speller.Loaded()) << "the previous dictionary was unloaded first";
  EXPECT_FALSE(speller.Spell(u"hello"));
  // With both files present, the next failure can come only from the encoding name. The leading 1
  // is the word count that opens a .dic file.
  std::ofstream(std::filesystem::path(base + u".dic")) << "1\nword\n";
  std::ofstream(std::filesystem::path(base + u".aff"), std::ios::trunc) << "SET X-UNKNOWN-9\n";
  load = speller.LoadDictionary(base, {}, u"/nonexistent/words.user");
  EXPECT_FALSE(load.Ok);
  EXPECT_NE(load.Error.find(u"X-UNKNOWN-9"), std::u16string::npos);
}

TEST(NHunspell, EncodingNamesOfAffixFiles) {
  EXPECT_EQ(DictionaryEncodingCodePage("UTF-8"), 65001);
  EXPECT_EQ(DictionaryEncodingCodePage("ISO8859-1"), 28591);
  EXPECT_EQ(DictionaryEncodingCodePage("ISO8859-15"), 28605);
  EXPECT_EQ(DictionaryEncodingCodePage("KOI8-R"), 20866);
  EXPECT_EQ(DictionaryEncodingCodePage("microsoft-cp1251"), 1251);
  // Zero stands for an unknown name.
  EXPECT_EQ(DictionaryEncodingCodePage("x-unknown"), 0);
}

}  // namespace
}  // namespace wexo
