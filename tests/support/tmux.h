// Runs programs in a real terminal for the tests: a detached tmux session of
// 80 x 25 (or another size) with a shell in it, keys typed with send-keys,
// the screen read with capture-pane. Each session has a server of its own (its own socket),
// so tests never touch a user's tmux nor each other.
#pragma once

#include <array>
#include <functional>
#include <string>

class TmuxSession {
  public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    using Screen = std::array<std::string, rows>;  // 80 characters a row

    // Starts `sh` in `folder`, with "$ " as its prompt, in a window of
    // `width` x `height` (at most 80 x 25 is captured). started() tells
    // whether the session is up.
    explicit TmuxSession(const std::string& folder, int width = columns, int height = rows);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    // Types `text` as it is (no key names), then Enter when asked.
    void type(const std::string& text, bool enter = true);
    // Presses a key by its tmux name ("C-c", "C-Space", "Escape", "Enter").
    void press(const std::string& key);
    // Resizes the window, as a user does with the mouse.
    void resize(int width, int height);
    // Wipes what the pane shows, behind the back of the program in it.
    void wipe();
    // The screen as it shows now, each row padded to 80 characters.
    Screen capture();
    // Waits until `ready` holds for the screen, or `timeout_ms` passes;
    // returns the last screen seen either way.
    Screen wait_for(const std::function<bool(const Screen&)>& ready, int timeout_ms = 10000);
    // Waits until `text` stands at `row` and `column` (both from 0).
    bool wait_for_text(int row, int column, const std::string& text, int timeout_ms = 10000);
    // The screen as text with row numbers, for a failure message.
    std::string shown();

  private:
    bool tmux(std::initializer_list<std::string> arguments, std::string* output = nullptr);

    std::string socket_;
    std::string config_;
    bool started_ = false;
};

// Why tmux cannot be started here ("" when it can). In a test:
// REQUIRE_RUNNER(tmux_missing()).
std::string tmux_missing();
