// The right-hand column. Until something is selected it holds only the prompt.
import { useViewRefs, useViewState } from './context';
import { InfoCircleIcon } from './icons';

export function DetailPane() {
  const refs = useViewRefs();
  const { selectedEmoji } = useViewState();
  return (
    <aside
      class="detail-pane"
      ref={(element) => {
        if (element) refs.detailPaneElement = element;
        else if (!refs.detailPaneElement?.isConnected) refs.detailPaneElement = null;
      }}
    >
      {selectedEmoji === null && (
        <div class="detail-empty">
          <InfoCircleIcon size={28} />
          <span>点击 emoji 后会显示详情</span>
        </div>
      )}
    </aside>
  );
}
