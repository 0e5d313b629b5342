#pragma once

#include "platform/TextField.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Panel;
class TokenField;

// What a token field asks of its owner. Tokens are the strings they stand for (their
// represented objects); the defaults show and edit them as they are and complete nothing.
class TokenFieldDelegate {
 public:
  virtual ~TokenFieldDelegate() = default;
  // The completion list for the text being typed, best first; empty hides the list.
  virtual std::vector<std::string> completionsForSubstring(const TokenField&, const std::string&) { return {}; }
  // The text a token shows.
  virtual std::string displayStringForRepresentedObject(const TokenField&, const std::string& token) { return token; }
  // The text a token turns back into when the user edits it again.
  virtual std::string editingStringForRepresentedObject(const TokenField&, const std::string& token) { return token; }
};

// A field of finished tokens followed by the text being typed (its string value), which edits
// as any field's text does. Return or a comma, typed or pasted, finishes the typed text as a
// token (a comma inside an open double quote is text);
// Delete with nothing typed removes the selected token, else the last one; a click selects a
// token and a double click takes it back for editing. While text is typed the delegate's
// completions are listed in a borderless window under the field: Up and Down move through
// them (none is chosen at first), Return, a comma or a click takes one as a token.
class TokenField : public TextField {
 public:
  static constexpr double kTokenPadding = 6;  // text to token edge, each side
  static constexpr double kTokenGap = 4;      // between tokens, and before the typed text
  static constexpr double kRowHeight = 20;    // a row of the completion list
  static constexpr double kListPadding = 4;   // above the first row and below the last

  TokenField();
  ~TokenField() override;

  TokenFieldDelegate* delegate() const { return delegate_; }
  void setDelegate(TokenFieldDelegate* delegate) { delegate_ = delegate; }

  const std::vector<std::string>& tokens() const { return tokens_; }
  void setTokens(std::vector<std::string> tokens);
  // The text each token shows, in order.
  std::vector<std::string> tokenDisplayStrings() const;
  std::optional<std::size_t> selectedToken() const { return selectedToken_; }
  void selectToken(std::optional<std::size_t> index);
  // Ends editing: the typed text, trimmed, becomes a token (blank text is dropped).
  void tokenizeTypedText();

  // The completion list as shown under the field; empty while hidden.
  const std::vector<std::string>& completions() const { return completions_; }
  std::optional<std::size_t> highlightedCompletion() const { return highlighted_; }
  // Takes that completion as a token, as a click on its row does.
  void pickCompletion(std::size_t index);
  // The window that shows the list; none until it was first needed.
  Window* completionWindow() const;

  Size intrinsicContentSize() const override;
  bool performEditCommand(TextEditingLogic::Command command) override;
  bool keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void didResignFirstResponder() override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;
  void insertPastedText(std::string_view text) override;

 private:
  class CompletionWindow;
  enum class Entry { typed, pasted };

  struct Placed {
    double x = 0;
    double width = 0;
    std::string text;
  };
  // The tokens left to right in bounds, before any scrolling.
  std::vector<Placed> placeTokens() const;
  double typedTextX(const std::vector<Placed>& placed) const;
  // The part of the typed text that shows: bytes [from, to), byte `from` drawn at `x`; and how
  // far the tokens move left (`shift`) so the typed text's end stays in view while editing.
  // Only the text around what shows is measured, so a long text costs what its visible part costs.
  struct TypedRun {
    std::size_t from = 0;
    std::size_t to = 0;
    double x = 0;
    double shift = 0;
  };
  TypedRun typedRun(const std::vector<Placed>& placed) const;
  bool isEditingHere() const;
  void typeCharacters(std::string_view characters, Entry entry);
  bool commaFinishesToken() const;
  void finishWithCommaOrReturn();
  void addToken(std::string token);
  void refreshCompletions();
  void hideCompletions();
  void placeCompletionWindow();

  TokenFieldDelegate* delegate_ = nullptr;
  std::vector<std::string> tokens_;
  std::optional<std::size_t> selectedToken_;
  std::vector<std::string> completions_;
  std::optional<std::size_t> highlighted_;
  std::unique_ptr<CompletionWindow> completionWindow_;
};

}  // namespace platform
