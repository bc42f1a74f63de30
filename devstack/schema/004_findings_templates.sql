-- A user's normal-findings texts, one per section of the examination; the profile page lists,
-- adds, edits and deletes them, the backend puts them into the findings.
create table public.findings_categories_templates (
  id bigint generated always as identity primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  category text,
  template text,
  display_label text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create index findings_categories_templates_user_idx
  on public.findings_categories_templates (user_id, category);

grant select, insert, update, delete on public.findings_categories_templates to authenticated;

-- The user-data pattern of 001_users.sql: own rows only, and nothing below aal2.
alter table public.findings_categories_templates enable row level security;

create policy findings_categories_templates_select_own on public.findings_categories_templates
  for select to authenticated
  using (user_id = auth.uid());

create policy findings_categories_templates_insert_own on public.findings_categories_templates
  for insert to authenticated
  with check (user_id = auth.uid());

create policy findings_categories_templates_update_own on public.findings_categories_templates
  for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid());

create policy findings_categories_templates_delete_own on public.findings_categories_templates
  for delete to authenticated
  using (user_id = auth.uid());

create policy findings_categories_templates_require_aal2 on public.findings_categories_templates
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');
