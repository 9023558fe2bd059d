// Dragging knobs, cards and sliders never leaves highlighted text: after
// every pointer release a text selection goes, unless the user is typing or
// selects text in the Guide.

export function bindSelectionRule(doc, win) {
  doc.addEventListener('pointerup', () => {
    const sel = win.getSelection ? win.getSelection() : null;
    if (!sel || sel.isCollapsed || sel.rangeCount === 0) return;
    const a = doc.activeElement;
    if (a && (a.tagName === 'INPUT' || a.tagName === 'TEXTAREA')) return;
    const start = sel.anchorNode && (sel.anchorNode.nodeType === 1 ? sel.anchorNode : sel.anchorNode.parentElement);
    if (start && start.closest && start.closest('#help')) return;
    sel.removeAllRanges();
  });
}
