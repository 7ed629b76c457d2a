#pragma once

#include <string>

// Windows' MulDiv: number * numerator / denominator with a 64-bit product,
// rounded to nearest (halves away from zero); -1 for a zero denominator or a
// result beyond 32 bits.
int MulDiv(int number, int numerator, int denominator);

// How a long operation in the GUI thread reports how far it is and learns
// that the user cancelled it. The position runs from 0 to 100 and advances in
// stages. Texts are 8-bit. Implementations are destroyed through their own
// types, never through this interface.
class IProgress {
public:
    // Suspends the refresh (repaint and one round of events) after each change.
    virtual void BeginUpdate() = 0;
    // Ends the suspension, repaints and processes the pending events once.
    virtual void EndUpdate() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string GetTitle() = 0;
    virtual void SetOperation(const std::string& text) = 0;
    virtual void SetDetail(const std::string& text) = 0;
    virtual void EnableCancel(bool enable) = 0;
    virtual void SetCancelCaption(const std::string& caption) = 0;
    virtual bool IsCancelled() = 0;
    virtual void SetCancelled(bool cancelled) = 0;
    // Position 0; the stage becomes the whole range.
    virtual void Reset() = 0;
    // Position at the maximum; the stage becomes the whole range.
    virtual void Finish() = 0;
    // Position = value; the stage becomes 0 to 100.
    virtual void SetPercent(int value) = 0;
    virtual int GetPosition() = 0;
    // A stage from the current position to end, divided into steps.
    virtual void BeginStage(int end, int steps) = 0;
    // Position = stage start + MulDiv(step, stage end - stage start, steps).
    virtual void StageStep(int step) = 0;

protected:
    ~IProgress() = default;
};

// Maps a sub-operation's own 0 to 100 onto the section [from, to] of its
// parent's range, so that it need not know where in the whole it runs.
// Without a parent every operation does nothing.
class CProgressNestedSection : public IProgress {
public:
    // The parent is not owned.
    CProgressNestedSection(int from, int to, IProgress* parent);
    virtual ~CProgressNestedSection() = default;

    void BeginUpdate() override;
    void EndUpdate() override;
    void SetTitle(const std::string& title) override;
    std::string GetTitle() override;
    void SetOperation(const std::string& text) override;
    void SetDetail(const std::string& text) override;
    void EnableCancel(bool enable) override;
    void SetCancelCaption(const std::string& caption) override;
    bool IsCancelled() override;
    void SetCancelled(bool cancelled) override;
    void Reset() override;
    void Finish() override;
    void SetPercent(int value) override;
    int GetPosition() override;
    void BeginStage(int end, int steps) override;
    void StageStep(int step) override;

private:
    int Map(int percent) const;
    int Unmap(int position) const;

    IProgress* m_parent;
    int m_from;
    int m_to;
};

// Forwards the steps of a device memory transfer to a progress object.
class CProgressCallback {
public:
    explicit CProgressCallback(IProgress* progress = nullptr) : m_progress(progress) {}

    // StageStep(step) on the held object when there is one; the transfer
    // always goes on.
    bool OnProgress(int step);

private:
    IProgress* m_progress; // not owned
};

// The progress callback of device memory transfers: context is the IProgress
// (or null); StageStep with the bytes done, and the transfer always goes on.
bool StageStepCallback(void* context, int done);
