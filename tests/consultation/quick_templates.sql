-- The user's quick templates as far as the consultation screen reads them (only where the
-- project does not have the table yet).
create table if not exists public.user_schnellvorlagen (
  id bigint generated always as identity primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text,
  data jsonb,
  doc_map jsonb,
  created_at timestamptz not null default now()
);

grant select on public.user_schnellvorlagen to authenticated;
alter table public.user_schnellvorlagen enable row level security;

do $$
begin
  if not exists (select 1 from pg_policies where tablename = 'user_schnellvorlagen'
                 and policyname = 'user_schnellvorlagen_test_select_own') then
    create policy user_schnellvorlagen_test_select_own on public.user_schnellvorlagen
      for select to authenticated using (user_id = auth.uid());
  end if;
end $$;
