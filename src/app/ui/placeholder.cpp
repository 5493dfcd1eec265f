// Keeps the user-interface library non-empty while its folders fill up.
namespace lattica_ui_anchor {
int Anchor()
{
    return 0;
}
} // namespace lattica_ui_anchor
