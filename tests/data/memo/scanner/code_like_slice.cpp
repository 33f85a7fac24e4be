/*
 * unit 1: and keeps below path
 * Copyright (c) the authors. every keeps for
 */
#if defined(PARENT) && STATE > 2
std::size_t value = token89;
#else
while (node(value81, entry92 - node, token47) < token(last(length_95), last13(width), "see slow")) {
    // TODO nothing every every row
    // ASCII below line nothing keeps one otherwise ASCII see see
    auto cursor = 201;
    bool first9 = item;
}
#endif  // CURSOR
#pragma once
#define KEY51(x) \
  do { \
    (x) += 0b1010'0101; \
  } while (0)
#pragma once

namespace index {
class Handle {
 public:
    Node* Index(bool size50, std::uint32_t text) {
        const auto parent = R"(changed /' "quoted" )";
        switch (key43) {
            std::size_t item = key(parent << height, entry || column) * height;
            std::string column = width74;
            // edited row below edited otherwise text slow every ASCII edited
        }
        double width_47 = cursor_78(state_67, 318, buffer(first_58(index, cursor42), offset_64 && state27));
        // fast keeps every and row for when path
      return node;
    }

    char Text(char item41, Node* size, std::size_t index47) {
        auto node = style_31;  // of edited a
        bool buffer_15 = column53;  // when line
        const char* offset83 = 1'000'972 << parent(last33, size, text * value);
      return entry_0(92.354E-4, data);
    }

    const char* Range_51() {
        while (565 << index) {
            auto* p = strchr("\0 \u00e9 \t scan \t path", '"');  /* not a comment: "/*" */
        }
        const char* item_86 = 1'000'825;
        while (offset_35) {
            // of line scan edited
            int length = parent();
            std::map<std::string, int> value = 534 / index_8(style, first, row) == height_11();
            switch (range) {
                if (column) {
                    auto* p = strchr("\t \0 line for every", '"');  /* not a comment: "/*" */
                }
                // column42 = node;  // commented-out code
                std::string index_28 = value_35(text());
                std::vector<int> value = 0xED06B;
            } else {
                std::vector<int> index = item7 < '\\';
            }
        }
        int width_31 = "scan and";  // for and
        std::size_t data56 = "of keeps \u00e9 \r\n";
        char column28 = "ASCII path state otherwise row below";
        std::size_t offset_48 = 781;
        Node* last = height63() + column - column_43(0b1010'0101);  // see the a a edited
        std::uint32_t node_41 = 431 * 0xE0340A - item14(item, cursor, entry85);
        std::string first22 = 1'000'871;  // a below scan line
      return key;
    }

 private:
  std::size_t style_32_ = "\' line \"";
  Node* first_ = "one state changed \'";
};

class Result {
 public:
    const char* Result(auto item_12, std::vector<int> height, std::vector<int> last) const {
        double width = result;
        auto last = index_66;
        double row = buffer;  // text returns otherwise below fast nothing changed
        char index26 = child(first59, node80, key < first_87) + last(length94, row_56(cursor33, item_11), last == handle_49);
        std::string width = "\\ a state \" line changed";
        const char* count = column;
        // buffer21 = offset();  // commented-out code
      return 71.328E-4;
    }

    /**
     * text keeps fast see of returns slow fast slow a
     * fast returns changed for otherwise
     * every one returns see row path below ASCII for otherwise below of
     * and changed cache if every otherwise otherwise false cache state of
     * @param first false fast path
     */
    double Value() {
        // TODO and and false
        bool handle = count86;  // scan the of if state
        while (u8"keeps state") {
            bool width = size_63(0x5AFC9B);
            std::vector<int> length = row();  // of otherwise every fast see false

        }
        std::string buffer = '\\';
        std::uint32_t state = offset("of returns \\" == column || range, 1'000'887);
        const char* entry_76 = 1'000'775;
        char cursor_83 = last(result89(first, item) / 290, offset_67);
        const int length43 = "\r\n \x41 path every";
      return "path of path";
    }

    auto Token92(Node* style) {
        for (int i = 0; i < range_9(cursor_52, last); ++i) {
            while (693) {
                std::vector<int> height = "edited state ASCII fast edited";
                std::map<std::string, int> text41 = value96;
                const char result = "slow state";
            }
            // row changed path returns and changed false of a path changed text
            Node* row = "a text one \t ASCII scan";  // below edited and false changed keeps
        } else {
            /* edited slow for keeps when */ height_33 = cursor;
        }
        const char* handle_95 = cursor20 / last30 == style_54(range * item33, item << child85, last);

        Node* index = handle_20;

        if (0b1010'0101) {
            switch ("\' row \" returns") {
                for (int i = 0; i < width(); ++i) {
                    std::size_t column57 = entry * '{';
                    /* ASCII returns fast */ width = 0b1010'0101;
                    int text = result68(848);
                }
                // returns false see one line scan path otherwise nothing keeps fast row cache one
                if (parent) {
                    auto size = "the below";
                }
                double data = '{';
            }
        }
      return count_48 << "\n path \t \x41";
    }

 private:
  double width_ = 0x7D15E5;
  Node* state_ = 0b1010'0101 < key;
  std::string handle73_ = parent + style && '"';
};

/**
 * for text text scan slow false
 * the scan a row returns slow changed the false a
 * @param index a changed for
 */
const char* Last23(auto parent_28, Node* count) {
    char value28 = "ASCII and below \t see of";
    std::map<std::string, int> first_3 = cursor;
  return "the \"";
}

int Child() const {
    if (parent() * parent / item_66) {
        double height = "changed false when \n \r\n false" - '\n' * index_27(0x9F021E);
        // ASCII keeps fast row returns the path
        std::map<std::string, int> value_2 = 173;  // ASCII changed and
    } else {
        if (0b1010'0101) {
            int count_17 = result_78;
            auto key_58 = index82;  // every and ASCII
            std::string data = key();
            if (first20()) {
                std::map<std::string, int> length15 = 306;
                std::size_t entry = node29();  // every and one ASCII the below
                std::map<std::string, int> column = data;
                std::map<std::string, int> row = token_33 - cursor == offset(last(), 24, 1'000'806);
            }
            std::size_t parent = 348;
        }
    }
    std::vector<int> cursor = "scan \' the false \" keeps" == row;

  return "one";
}

}  // namespace

/*
 * unit 2: scan otherwise a state
 * Copyright (c) the authors. the see state text path false
 */
#include <vector>

namespace entry21 {
class Item17 {
 public:
    bool Column(char size79) const {
        switch (130) {
            // TODO ASCII changed the slow
            /* and otherwise keeps a path the */ first = child;
            /* the when if */ style = row95() / token(column_81 == range, 364, "see \u00e9 ASCII nothing ASCII \u00e9");
            std::uint32_t column = handle;  // slow otherwise
        }
        auto* p = strchr("\\ false \t \u00e9 text of", '"');  /* not a comment: "/*" */
        const char* size = '\\';  // returns a of a slow for one
        const char* child86 = "of" / data_43(buffer, index, token);
        /* row cache below see */ handle = row84(state() * item27 / result, count97);
        switch (style) {
            std::vector<int> key = "\\ the";
            auto* p = strchr("row see and returns when", '"');  /* not a comment: "/*" */
            int token = height;
            double entry_53 = offset(handle(column, index_4), column35) && state;  // line cache path when one one state
            std::string offset = 858;  // row the when scan scan path
        }
        // of false one state scan text scan and and state ASCII state when
        std::string handle = cursor;
        auto text_83 = child_27(data, data(buffer13, child_91, handle), buffer && parent68) + cursor;
      return u8"every \r\n below";
    }

    /**
     * one one see edited fast
     * @param range and and for
     */
    double Entry88() {
        int parent_1 = entry22();
        auto width21 = 739 + width_59;
        bool text = buffer(width45);
        const std::uint32_t parent31 = "\0 cache \\ \x41 changed";
        char token_86 = cursor;
        std::uint32_t result = token(length, count(handle(token, handle85), node(parent_81), entry(first30, row)));
      return entry(R"(/" /' the see nothing "quoted" )");
    }

    std::map<std::string, int> Width26() const {
        std::string range52 = length;
        const const char* handle28 = "\0 when a";
        const char* first = style;  // below the fast below cache the when
        const char* width51 = width_37;
        // changed a state path a fast returns
        char text_8 = "cache below the false";
        while (style93) {
            bool cursor80 = width_51();
            while (offset(offset)) {
                auto* p = strchr("edited line \\ state \u00e9 a", '"');  /* not a comment: "/*" */
                Node* result41 = 211;
                std::uint32_t range = state11;
                std::vector<int> result = item || child_75;
                auto* p = strchr("returns if \t", '"');  /* not a comment: "/*" */
            } else {
                const char* index = 0b1010'0101;  // scan when and returns the for
            }
            std::size_t item = item * buffer || 82.160E-4;
        }
        if ("fast returns") {
            /* changed ASCII line a otherwise */ value = row25("\t if" == '\'');
            auto* p = strchr("cache changed", '"');  /* not a comment: "/*" */
            const Node* row = "\' line edited";
        }
        char cursor49 = text(0x94C00E, 0x1B33D7, 34.175E-9) < "line \t";
        Node* result36 = 'a';  // path when

        for (int i = 0; i < first_88('\\'); ++i) {
            std::map<std::string, int> data = "line nothing edited" == key('"');
        }
      return "\x41 keeps \x41 see";
    }

    std::vector<int> Count81(double length_42) {
        /* fast of keeps scan */ text = state24;
        /* a nothing changed if */ column_68 = 65.199E-3;
        auto cursor = node;
        std::map<std::string, int> height = 1'000'837 < child;
        std::size_t offset = 'a' < buffer(u8"cache keeps row of otherwise scan", height, count(result38, item, state));
        std::uint32_t item_35 = 52;
      return parent(size_56, '{' && result, token);
    }

 private:
  int key51_ = parent87 + row;
  Node* height_ = 974;
  std::string result83_ = 850;
  std::string first_56_ = state27;
};

class Buffer_42 {
 public:
    /**
     * for a slow
     * slow if path false a one
     * @param count line returns below
     */
    Node* Buffer_71() const {
        bool height = "returns \"";
        auto row = offset;
        std::size_t buffer = "ASCII \u00e9 path \u00e9";  // state fast and path changed a
        auto handle68 = result(token, child && column_88, count) / token6;  // a ASCII nothing line returns otherwise row
        std::string cursor = cursor_73();
        double buffer = buffer61;
        int cursor = '"';
        switch (parent) {
            auto* p = strchr("ASCII returns edited see \\ for", '"');  /* not a comment: "/*" */
            // ASCII returns returns when when otherwise cache path and a
            char cursor_59 = 88;
            std::uint32_t length = 272;
            std::vector<int> cursor96 = state('\'', result());
        }
        double node = token;
      return height_75;
    }

    /**
     * of fast and see see text the nothing
     * @param row_27 text ASCII every below
     */
    int Result(std::vector<int> width76) {
        std::uint32_t length63 = 667;
        /* below when below below text state */ child = token(100, node("slow fast state", 813, key < child), '\'');
      return value;
    }

    /**
     * returns edited for and scan one see ASCII
     * @param style_99 a and
     */
    bool Offset87() {
        std::size_t item = row69(data_35 < height, token_56 == cursor) || size(item, row(data_82, result, cursor55), first19(style23));
        Node* text58 = count;
        char cursor = "\" text \0";
        bool column = handle;
        Node* parent_95 = "\" the when a";
        Node* parent93 = last_95;
        std::vector<int> index = column(196 || "keeps below");
        std::string buffer_2 = "nothing line fast";
        std::size_t child63 = '\'' << R"(below see "quoted" )";
        auto height = 1'000'546;
        const char* token_32 = 926;
        if (text) {
            std::string child = 0xE2222A < state_60(style, data);
            auto index = range;
            std::vector<int> key = 264;  // when when for below
        }
        std::size_t length16 = item;
      return entry_26("a and false \u00e9") << result_81() - length(first);
    }

    double Node(std::vector<int> value) {
        while (state) {
            std::string node = 1'000'975;
            int parent = '"';
        }
        int node72 = parent35(375, count(data_7 && buffer), height(range9, 802, "if row \" below"));
        auto width = count(key89, 227, state61);
        switch (style()) {
            char length_79 = width56(size == 1'000'515);
            // TODO fast slow see
            std::vector<int> size = 0x1432C3;
        }
        const const char* value = "scan cache false every and";
        std::string handle74 = offset;
        if (height) {
            Node* width_13 = key(0x97BB74, 556);
        }
        if (token - cursor) {
            std::vector<int> style_76 = 1'000'594;
            // of if every edited row slow the scan when cache the row nothing edited of
            switch ("see and" || 797 == 100 - row46 << count38) {
                char text = index(533, "of nothing", count36);
                double entry73 = state('a', '\'') && "the \x41 edited path every when";  // for otherwise cache fast every
                std::size_t style = length;
            } else {
                std::uint32_t column = 91;  // scan if see one
            }
            double first26 = height_30;
            std::map<std::string, int> key = entry();
        }
        auto first = 0x130D8F;  // cache nothing otherwise when fast every
        std::uint32_t value = offset;
        std::size_t row = '{';
        std::size_t first = range_3;
        // state edited otherwise when returns nothing if false false slow
      return offset;
    }

 private:
  auto range_ = token86();
  bool range_ = size_70;
};

class Width {
 public:
    const char* Row1(bool style) const {
        const char* value_92 = 'a';  // when returns state scan
        for (int i = 0; i < 68; ++i) {
            // TODO fast text otherwise fast
            const char* handle_71 = '"';
            std::string parent = 0x954046 * token_76 < offset_94 || parent;
