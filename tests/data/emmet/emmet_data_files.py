"""What the Emmet data generators share: writing their file, or checking that it is as written."""
import os


def write_or_check(target, text, generator, root, check):
    """Writes `text` to `target`, or with `check` returns 1 (saying so) when the file differs."""
    if check:
        with open(target, encoding="utf-8", newline="") as f:
            if f.read() != text:
                print(target + " differs from what " + os.path.relpath(generator, root) + " writes")
                return 1
        return 0
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0
